# Read by cpack before it makes the Debian package: the version the build
# wrote, and the dependencies dpkg-shlibdeps works out from the built program.
# The executable's libraries are required; the modules' (FFmpeg's for the
# video recorder, ImGui's for the inspector) are only recommended, since only
# a recording or the opened inspector loads them.
file(STRINGS ${CPACK_INTRO_VERSION_FILE} CPACK_PACKAGE_VERSION LIMIT_COUNT 1)
set(CPACK_DEBIAN_PACKAGE_VERSION ${CPACK_PACKAGE_VERSION})

# The dependencies of `binary` as dpkg-shlibdeps lists them: "pkg (>= v), ...".
function(intro_library_packages binary variable)
  # dpkg-shlibdeps wants a source package's folder to run in.
  file(MAKE_DIRECTORY ${CPACK_INTRO_WORK_FOLDER}/debian)
  file(TOUCH ${CPACK_INTRO_WORK_FOLDER}/debian/control)
  # Its warnings are about the build tree it reads the binaries from, and the
  # module's calls into the executable, which are in no library.
  execute_process(COMMAND dpkg-shlibdeps -O -e${binary} WORKING_DIRECTORY ${CPACK_INTRO_WORK_FOLDER}
                  OUTPUT_VARIABLE found ERROR_VARIABLE warnings OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed)
  if(failed OR NOT found MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${binary}: ${warnings}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=" "" found "${found}")
  set(${variable} "${found}" PARENT_SCOPE)
endfunction()

# The package that holds `file`.
function(intro_owning_package file variable)
  execute_process(COMMAND dpkg-query --search ${file} OUTPUT_VARIABLE owner RESULT_VARIABLE failed)
  if(failed OR NOT owner MATCHES "^([^:, ]+)")
    message(FATAL_ERROR "no installed package holds ${file}")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

intro_library_packages(${CPACK_INTRO_EXECUTABLE} required)
intro_owning_package(${CPACK_INTRO_SDL_LIBRARY} sdl)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${required}, ${sdl}")

# The modules' libraries less those the executable requires already, each once.
function(intro_package_names dependencies variable)
  string(REGEX REPLACE " \\([^)]*\\)" "" names "${dependencies}")
  string(REPLACE ", " ";" names "${names}")
  set(${variable} "${names}" PARENT_SCOPE)
endfunction()
intro_package_names("${CPACK_DEBIAN_PACKAGE_DEPENDS}" known_names)
set(recommended "")
foreach(module IN LISTS CPACK_INTRO_MODULES)
  intro_library_packages(${module} needed)
  string(REPLACE ", " ";" needed "${needed}")
  foreach(dependency IN LISTS needed)
    intro_package_names("${dependency}" package)
    list(FIND known_names ${package} at)
    if(at EQUAL -1)
      list(APPEND recommended "${dependency}")
      list(APPEND known_names ${package})
    endif()
  endforeach()
endforeach()
list(JOIN recommended ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
