# Extra wiring of the online services' tests: they stand servers up with cpp-httplib, plain
# and over TLS, so they compile its header as its library was built (with OpenSSL).
target_link_libraries(crisp_state_tests PRIVATE PkgConfig::HTTPLIB)
