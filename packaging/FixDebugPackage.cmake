# Run by CPack once it has made the packages (CPACK_POST_BUILD_SCRIPTS). The debug symbol
# package that CPack makes (orvane-dbgsym, a .ddeb) names its files in md5sums by the paths of
# CPack's own staging folder, and it has no documents. It is made again here with md5sums that
# name its files from its root, and with its document folder a link to the package's own, as
# Debian's debug symbol packages have it (the package depends on the very version it links to).
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.ddeb$")
    continue()
  endif()
  get_filename_component(folder ${package} DIRECTORY)
  set(root ${folder}/_dbgsym_root)
  file(REMOVE_RECURSE ${root})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${package} ${root} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot take ${package} apart")
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/usr/*)
  list(SORT files)
  set(sums "")
  foreach(file IN LISTS files)
    file(MD5 ${root}/${file} sum)
    string(APPEND sums "${sum}  ${file}\n")
  endforeach()
  file(WRITE ${root}/DEBIAN/md5sums "${sums}")
  file(MAKE_DIRECTORY ${root}/usr/share/doc)
  file(CREATE_LINK ${CPACK_PACKAGE_NAME} ${root}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym SYMBOLIC)
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build ${root} ${package}
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  file(REMOVE_RECURSE ${root})
  if(failed)
    message(FATAL_ERROR "cannot make ${package} again")
  endif()
endforeach()
