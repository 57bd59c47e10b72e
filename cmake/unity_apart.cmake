# Test and benchmark sources compiled on their own rather than in a unity
# batch (enotra_unity in cmake/enotra.cmake): each defines a helper, fixture
# or constant under the same name as another file of its program, which a
# shared batch would see twice. Paths from the source folder. A new clash
# shows as a "redefinition" error in a Unity/unity_N_cxx.cxx: add the later
# file here, or give the helper a name of its own.
set(ENOTRA_UNITY_APART
  tests/app/geometry_test.cpp
  tests/app/version_test.cpp
  tests/gui/frame_pacer_test.cpp
  tests/os/keys_test.cpp
)
