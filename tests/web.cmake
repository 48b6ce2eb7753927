# The web page in a real headless Chromium, against the native build's fontsnatch and
# demo_frames. tools/test.sh builds the page into build-web/ first (tools/web.sh
# --build-only); without the page, Chromium or python3-websocket a test says which is
# missing and is skipped.
set(WEB_PAGE_DIR ${PROJECT_SOURCE_DIR}/build-web/page CACHE PATH "The built web page that the browser test loads")
# Beside it, the page whose programs check ASYNCIFY's lists as they run (web/CMakeLists.txt,
# web/gallery.cmake).
get_filename_component(WEB_CHECKED_PAGE_DIR ${WEB_PAGE_DIR}/../page-checked ABSOLUTE)
# Debian's python3, where python3-websocket is installed.
find_program(WEB_TEST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT WEB_TEST_PYTHON)
  set(WEB_TEST_PYTHON python3)
endif()

# web_page: the page itself (tests/web/page_test.py); web_replay: replay files in the page,
# a native run replayed there, a run recorded there downloaded and replayed both there and
# natively (tests/web/replay_page_test.py). Each also as web_<name>_checked on the checked
# page.
foreach(test page replay)
  set(script page_test.py)
  if(test STREQUAL replay)
    set(script replay_page_test.py)
  endif()
  foreach(kind "" _checked)
    set(dir ${WEB_PAGE_DIR})
    if(kind)
      set(dir ${WEB_CHECKED_PAGE_DIR})
    endif()
    add_test(NAME web_${test}${kind}
      COMMAND ${WEB_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/${script}
              --page ${dir} --native-bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    set_tests_properties(web_${test}${kind} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
  endforeach()
endforeach()

# The gallery's examples, each a page of the same build (web/gallery.cmake): linked from
# the project's page, and some of them run there to Esc; show_keys on the checked page.
add_test(NAME web_gallery
  COMMAND ${WEB_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/gallery_page_test.py --page ${WEB_PAGE_DIR}
          --checked ${WEB_CHECKED_PAGE_DIR})
set_tests_properties(web_gallery PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
