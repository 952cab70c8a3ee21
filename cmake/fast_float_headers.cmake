# fast_float_headers: Debian's header-only fast_float, for both builds.
find_package(FastFloat 3.9 CONFIG REQUIRED)
if(CMAKE_CROSSCOMPILING)
    # The host's include folder also holds glibc's headers, which must not
    # reach the cross compiler: it gets a copy of fast_float's folder alone.
    get_target_property(host_include FastFloat::fast_float INTERFACE_INCLUDE_DIRECTORIES)
    set(cross_include "${CMAKE_BINARY_DIR}/fast_float_include")
    file(COPY "${host_include}/fast_float" DESTINATION "${cross_include}")
    add_library(fast_float_headers INTERFACE)
    target_include_directories(fast_float_headers SYSTEM INTERFACE "${cross_include}")
else()
    add_library(fast_float_headers INTERFACE)
    target_link_libraries(fast_float_headers INTERFACE FastFloat::fast_float)
endif()
