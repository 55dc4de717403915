# The program's version and commit, from git. The version is what
# `git describe` makes of the last tag vN: "1.0" at the tag v1.0,
# "1.0+5.gabc1234" five commits after it; before any tag "0+N.gHASH", N the
# number of commits; outside a git checkout "0+unknown". ".dirty" follows when
# tracked files differ from the commit, whose name then ends in "+". It is
# spelt as a Debian version: a "-" of the tag becomes "~".
#
#   cmake -DSOURCE=DIR -P BuildVersion.cmake     prints the version
#   ... -DHEADER=FILE -DVERSION_FILE=FILE        writes a header defining INTRO_VERSION and
#                                                INTRO_BUILD_COMMIT, and the version alone;
#                                                each is left alone when it would not change
function(git_output variable)
  execute_process(COMMAND git -C ${SOURCE} ${ARGN} OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    set(output "")
  endif()
  set(${variable} "${output}" PARENT_SCOPE)
endfunction()

function(write_if_changed file text)
  set(old "")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${file} "${text}")
  endif()
endfunction()

git_output(commit rev-parse --short=12 HEAD)
if(commit STREQUAL "")
  set(commit "unknown")
  set(version "0+unknown")
else()
  git_output(described describe --tags --match "v[0-9]*")
  if(described MATCHES "^v(.+)-([0-9]+)-g([0-9a-f]+)$")
    set(version "${CMAKE_MATCH_1}+${CMAKE_MATCH_2}.g${CMAKE_MATCH_3}")
  elseif(described MATCHES "^v(.+)$")
    set(version "${CMAKE_MATCH_1}")
  else()
    git_output(count rev-list --count HEAD)
    git_output(abbreviated rev-parse --short HEAD)
    set(version "0+${count}.g${abbreviated}")
  endif()
  string(REPLACE "-" "~" version "${version}")
  git_output(changes status --porcelain --untracked-files=no)
  if(NOT changes STREQUAL "")
    string(APPEND commit "+")
    string(APPEND version ".dirty")
  endif()
endif()

if(NOT DEFINED HEADER)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${version}")
  return()
endif()
write_if_changed(${HEADER} "#pragma once\n#define INTRO_VERSION \"${version}\"\n#define INTRO_BUILD_COMMIT \"${commit}\"\n")
write_if_changed(${VERSION_FILE} "${version}\n")
