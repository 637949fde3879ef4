# Hardening of the Linux programs, the flags Debian builds its own packages with: position-
# independent executables, fortified C library calls, a stack protector, and relocations made
# read-only and bound at start-up (RELRO, BIND_NOW).
if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# Fortification needs the optimiser, and the sanitizers replace the same library calls.
if(NOT TAVRIN_SANITIZE AND NOT TAVRIN_FUZZ)
  add_compile_definitions(
    $<$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
