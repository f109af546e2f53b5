# Copies the files matching GLOBS (file-name globs below ROOT, searched in every folder beneath the
# glob's own folder) into OUT, flat, replacing what was there.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
foreach(glob ${GLOBS})
  get_filename_component(folder ${glob} DIRECTORY)
  get_filename_component(pattern ${glob} NAME)
  file(GLOB_RECURSE found ${ROOT}/${folder}/${pattern})
  foreach(file ${found})
    file(RELATIVE_PATH relative ${ROOT} ${file})
    string(REPLACE "/" "_" flat ${relative})
    configure_file(${file} ${OUT}/${flat} COPYONLY)
  endforeach()
endforeach()
