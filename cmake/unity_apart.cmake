# Sources compiled on their own rather than in a unity batch (enotra_unity
# in cmake/enotra.cmake): each defines a helper, fixture or constant under
# the same name as another file of its library or program (or brings one in
# with a using-declaration), which a shared batch would see twice. Paths
# from the source folder. A new clash shows as a "redefinition", "conflicts
# with a previous declaration" or "ambiguous" error in a
# Unity/unity_N_cxx.cxx: add the later file here, or give the helper a name
# of its own.
set(ENOTRA_UNITY_APART
  src/app/uistate.cpp
  src/app/url_forms.cpp
  src/capture/droptarget/cmd_save_links.cpp
  src/capture/droptarget/cmd_save_page.cpp
  src/capture/droptarget/cmd_save_text.cpp
  src/capture/droptarget/drop_route_address.cpp
  src/capture/droptarget/drop_route_files.cpp
  src/capture/droptarget/drop_route_text.cpp
  src/capture/droptarget/drop_router.cpp
  src/capture/droptarget/email_filter.cpp
  src/capture/droptarget/ext_address.cpp
  src/capture/droptarget/ext_save_page.cpp
  src/capture/droptarget/form4.cpp
  src/capture/droptarget/other_windows.cpp
  src/capture/droptarget/page_copy.cpp
  src/capture/droptarget/source_app.cpp
  src/capture/import/import_ext.cpp
  src/capture/import/import_frames.cpp
  src/capture/import/import_wb.cpp
  src/capture/import/script_paths.cpp
  src/capture/quicksave/quick_save.cpp
  src/capture/wizard/wizard_load.cpp
  src/capture/wizard/wizard_pages.cpp
  src/capture/wizard/wizard_tree.cpp
  src/child/manager.cpp
  src/child/page_events.cpp
  src/child/pageload_complete.cpp
  src/child/pageload_events.cpp
  src/db/dblife.cpp
  src/favorites/newnode.cpp
  src/favorites/popup.cpp
  src/images/explorer.cpp
  src/mainwin/browser_bar.cpp
  src/mainwin/find_dialog.cpp
  src/mainwin/form1a.cpp
  src/platform/inet/download.cpp
  src/platform/inet/url.cpp
  src/platform/inet/url_cache.cpp
  src/platform/ui/form.cpp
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
