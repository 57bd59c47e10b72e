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
  tests/program/drop_target_text_test.cpp
  tests/program/external_capture_test.cpp
  tests/program/import_test.cpp
  tests/program/page_kinds_test.cpp
  tests/program/page_save_test.cpp
  tests/program/page_text_capture_test.cpp
  tests/program/users_day_test.cpp
  tests/program/wizard_desktop_test.cpp
  tests/program/word_processor_test.cpp
  tests/rtf/rich_edit_test.cpp
  tests/ui/view_and_input_test.cpp
  tests/web/engine_test.cpp
)
