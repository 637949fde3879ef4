# The publisher's data the packages carry: its release catalogues (TAVRIN_PUBLISHER_CATALOGUES)
# beside the contact addresses of contacts.cmake. Without a catalogue folder the build is a
# sample: it ships examples/catalogues/ and the placeholder contacts, and its package version ends
# in ~sample (scripts/package.sh and docs/packaging.md).
set(TAVRIN_PUBLISHER_CATALOGUES "" CACHE PATH
    "Folder holding the publisher's release catalogues 1.0.0 to 1.0.3; empty for a sample build")
set(TAVRIN_RELEASES 1.0.0 1.0.1 1.0.2 1.0.3)

if(TAVRIN_PUBLISHER_CATALOGUES STREQUAL "")
  set(TAVRIN_SAMPLE_BUILD ON)
  set(TAVRIN_PACKAGE_VERSION ${PROJECT_VERSION}~sample)
  set(TAVRIN_CATALOGUE_SOURCE ${PROJECT_SOURCE_DIR}/examples/catalogues)
else()
  set(TAVRIN_SAMPLE_BUILD OFF)
  set(TAVRIN_PACKAGE_VERSION ${PROJECT_VERSION})
  set(TAVRIN_CATALOGUE_SOURCE ${TAVRIN_PUBLISHER_CATALOGUES})
  # A publisher's package with a placeholder address would send players to example.com.
  foreach(var ${TAVRIN_CONTACT_VARIABLES})
    if("${${var}}" MATCHES "example\\.com")
      message(FATAL_ERROR "${var} is still the placeholder ${${var}}: a publisher's build needs "
                          "its own contacts (scripts/package.sh --contacts FILE)")
    endif()
  endforeach()
endif()

# The catalogues that ship: every release's in a publisher's folder, whichever the sample has; and
# beside each its SHA-256 list (RELEASE.sha256) where the folder holds one: repair installs only
# the bytes it names.
set(TAVRIN_SHIPPED_CATALOGUES)
foreach(release ${TAVRIN_RELEASES})
  set(file ${TAVRIN_CATALOGUE_SOURCE}/${release})
  if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
    list(APPEND TAVRIN_SHIPPED_CATALOGUES ${file})
    if(EXISTS ${file}.sha256 AND NOT IS_DIRECTORY ${file}.sha256)
      list(APPEND TAVRIN_SHIPPED_CATALOGUES ${file}.sha256)
    endif()
  elseif(NOT TAVRIN_SAMPLE_BUILD)
    message(FATAL_ERROR "TAVRIN_PUBLISHER_CATALOGUES: ${TAVRIN_CATALOGUE_SOURCE} has no catalogue ${release}")
  endif()
endforeach()
# The publisher's mirror of each release (mirrors.txt beside the catalogues, read by repair when
# no --from is given): checked line by line here, and shipped with the catalogues.
set(TAVRIN_MIRROR_LIST ${TAVRIN_CATALOGUE_SOURCE}/mirrors.txt)
if(EXISTS ${TAVRIN_MIRROR_LIST} AND NOT IS_DIRECTORY ${TAVRIN_MIRROR_LIST})
  file(STRINGS ${TAVRIN_MIRROR_LIST} mirror_lines LIMIT_INPUT 262144)
  foreach(line IN LISTS mirror_lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^[!-~]+[ \t]+https://[A-Za-z0-9.:-]+(/[!-~]*)?(/|\\.[Zz][Ii][Pp])$")
      message(FATAL_ERROR "${TAVRIN_MIRROR_LIST}: not \"RELEASE https://ADDRESS/\" or "
                          "\".../NAME.zip\": ${line}")
    endif()
  endforeach()
  list(APPEND TAVRIN_SHIPPED_CATALOGUES ${TAVRIN_MIRROR_LIST})
endif()
if(NOT TAVRIN_SHIPPED_CATALOGUES)
  message(FATAL_ERROR "${TAVRIN_CATALOGUE_SOURCE} holds no release catalogue")
endif()
