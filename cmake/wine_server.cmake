# wine_server_fixture(FIXTURE PREFIX [VAR=VALUE...]): the tests FIXTURE_start
# and FIXTURE_stop, which keep one wineserver up in PREFIX for every test that
# requires FIXTURE, with these variables set too (USER names the user of a
# prefix that the start makes). Without it each wine start meets the server of the one
# before as that server exits, and a test dies now and then ("recvmsg:
# Connection reset by peer"). The start also starts Wine's services, with
# their output going nowhere: started by a test, they would hold its pipes
# open, and ctest would wait for it forever. A new prefix is made by that
# first start, in a folder that the server needs to exist. A server that
# is still up (one that the build's last wine start left, on its way out)
# is ended first: wineserver -p fails while another runs.
function(wine_server_fixture fixture prefix)
    find_program(WINE wine REQUIRED)
    find_program(WINESERVER wineserver REQUIRED)
    set(env "WINEPREFIX=${prefix}" WINEDEBUG=-all ${ARGN})
    add_test(NAME ${fixture}_start
        COMMAND sh -c "mkdir -p '${prefix}' && { '${WINESERVER}' -k 2>/dev/null; '${WINESERVER}' -w; } && '${WINESERVER}' -p </dev/null >/dev/null 2>&1 && '${WINE}' wineboot </dev/null >/dev/null 2>&1")
    add_test(NAME ${fixture}_stop COMMAND sh -c "'${WINESERVER}' -k 2>/dev/null; '${WINESERVER}' -w")
    set_tests_properties(${fixture}_start PROPERTIES FIXTURES_SETUP ${fixture} ENVIRONMENT "${env}")
    set_tests_properties(${fixture}_stop PROPERTIES FIXTURES_CLEANUP ${fixture} ENVIRONMENT "${env}")
endfunction()
