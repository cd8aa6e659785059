# The desktop backend's sound through OpenAL Soft's loopback device: the mixed output is
# rendered into memory, so no sound card is needed; ALSOFT_DRIVERS keeps any real device
# out of reach.
if(TARGET crisp_desktop)
  file(GLOB backend_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/audio/*.cpp)
  add_executable(crisp_backend_tests ${backend_test_sources})
  target_link_libraries(crisp_backend_tests PRIVATE crisp_desktop crisp_platform_test_support GTest::gtest_main)
  gtest_discover_tests(crisp_backend_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null")
endif()
