# Contact addresses quoted in the diagnosis advice. A publisher sets the real ones at build time,
# e.g. cmake -DTAVRIN_CUSTOMER_SERVICE_EMAIL=service@publisher.com ..., or in one file through
# scripts/package.sh --contacts FILE (docs/packaging.md).
# The defaults are placeholders under the reserved domain example.com.
set(TAVRIN_GAME_DOWNLOAD_URL "https://www.example.com/tavrin/download"
    CACHE STRING "Game download page that offers the 32-bit memory optimisation tool")
set(TAVRIN_GRAPHICS_SWITCH_URL "https://www.example.com/tavrin/switch-graphics"
    CACHE STRING "Article on switching a laptop to its discrete graphics card")
set(TAVRIN_CODEC_TOOL_URL "https://www.example.com/tavrin/codec-tweak-tool"
    CACHE STRING "Download page of a codec tweak tool")
set(TAVRIN_DECODER1_URL "https://www.example.com/tavrin/decoder-1"
    CACHE STRING "Download page of a common video decoder")
set(TAVRIN_DECODER2_URL "https://www.example.com/tavrin/decoder-2"
    CACHE STRING "Download page of a second common video decoder")
set(TAVRIN_CUSTOMER_SERVICE_EMAIL "service@example.com"
    CACHE STRING "Customer-service mailbox")

# scripts/publisher_data.sh reads a contacts file of these six and checks them the same way.
set(TAVRIN_CONTACT_VARIABLES TAVRIN_GAME_DOWNLOAD_URL TAVRIN_GRAPHICS_SWITCH_URL
    TAVRIN_CODEC_TOOL_URL TAVRIN_DECODER1_URL TAVRIN_DECODER2_URL TAVRIN_CUSTOMER_SERVICE_EMAIL)
foreach(var ${TAVRIN_CONTACT_VARIABLES})
  if(NOT "${${var}}" MATCHES "^[!#-~]+$")
    message(FATAL_ERROR "${var} must be printable ASCII without spaces or quotes")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/contacts.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/contacts.h @ONLY)
