# The web page in a real headless Chromium (tests/web/page_test.py), against the native
# build's fontsnatch and demo_frames. tools/test.sh builds the page into build-web/ first
# (tools/web.sh --build-only); without the page, Chromium or python3-websocket the test
# says which is missing and is skipped.
set(WEB_PAGE_DIR ${PROJECT_SOURCE_DIR}/build-web/page CACHE PATH "The built web page that the browser test loads")
# Debian's python3, where python3-websocket is installed.
find_program(WEB_TEST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT WEB_TEST_PYTHON)
  set(WEB_TEST_PYTHON python3)
endif()
add_test(NAME web_page
  COMMAND ${WEB_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/page_test.py
          --page ${WEB_PAGE_DIR} --native-bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set_tests_properties(web_page PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)

# The gallery's examples, each a page of the same build (web/gallery.cmake): linked from
# the project's page, and some of them run there to Esc.
get_filename_component(WEB_CHECKED_PAGE_DIR ${WEB_PAGE_DIR}/../page-checked ABSOLUTE)
add_test(NAME web_gallery
  COMMAND ${WEB_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/gallery_page_test.py --page ${WEB_PAGE_DIR}
          --checked ${WEB_CHECKED_PAGE_DIR})
set_tests_properties(web_gallery PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# Replay files in the page: a native run replayed there, a run recorded there downloaded
# and replayed both there and natively (tests/web/replay_page_test.py).
add_test(NAME web_replay
  COMMAND ${WEB_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/replay_page_test.py
          --page ${WEB_PAGE_DIR} --native-bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set_tests_properties(web_replay PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)

# Both again on the page whose graphdemo checks ASYNCIFY's list as it runs (web/CMakeLists.txt).
add_test(NAME web_page_checked
  COMMAND ${WEB_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/page_test.py
          --page ${WEB_CHECKED_PAGE_DIR} --native-bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
add_test(NAME web_replay_checked
  COMMAND ${WEB_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/replay_page_test.py
          --page ${WEB_CHECKED_PAGE_DIR} --native-bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set_tests_properties(web_page_checked web_replay_checked PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
