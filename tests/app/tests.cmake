# crisp-sim's tests drive sessions in-process through its library, and run the program
# itself for the golden sessions in tests/app/golden/.
if(TARGET crisp_app_tests AND TARGET crisp-sim)
  target_link_libraries(crisp_app_tests PRIVATE crisp_sim_session)
  target_compile_definitions(crisp_app_tests PRIVATE CRISP_SIM_PATH="$<TARGET_FILE:crisp-sim>")
  add_dependencies(crisp_app_tests crisp-sim)
endif()
