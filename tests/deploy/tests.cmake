# The deployment on loopback: nginx with TLS in front of three crisp-leaderboard instances
# on a Redis primary with a replica, one instance killed under load and the replica
# promoted. Without nginx or redis-server (scripts/setup installs them) it is skipped.
if(TARGET crisp-leaderboard)
  add_test(NAME deploy.three_servers_behind_nginx_on_a_replicated_redis
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/cluster-test.sh $<TARGET_FILE:crisp-leaderboard>)
  # Its ports are free ones it picks; a minute at most, most of it starting the processes.
  set_tests_properties(deploy.three_servers_behind_nginx_on_a_replicated_redis PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS "deploy;loopback")
endif()
