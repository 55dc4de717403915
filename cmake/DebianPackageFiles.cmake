# Run by cpack on the Debian package's files before it packs them: Debian
# keeps manual pages compressed, and a package carries a changelog.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(documents ${root}/${CPACK_INTRO_DOCDIR})
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${documents}/changelog "intro (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * The intro at version ${CPACK_PACKAGE_VERSION}, packaged by scripts/package.

 -- ${CPACK_PACKAGE_CONTACT}  ${date}
")
foreach(file ${documents}/changelog ${root}/${CPACK_INTRO_MANDIR}/man1/intro.1)
  execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
