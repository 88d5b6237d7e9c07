# The hardening that Debian's dpkg-buildflags gives a package, for every target of the build:
# stack protection, position-independent executables, and a read-only relocation table with
# every symbol bound at start-up (relro, bind-now). The optimised builds without sanitizers also
# check the buffers that the C library's functions are given (fortify); those checks need the
# optimiser, and the sanitizers check the same themselves.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat
  -Werror=format-security)
add_link_options(LINKER:-z,relro LINKER:-z,now)
if(NOT PULTRION_SANITIZE)
  add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
endif()
