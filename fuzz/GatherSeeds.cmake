# Copies the files matching GLOBS (file-name globs below ROOT, searched in every folder beneath the
# glob's own folder) into OUT, flat. Only a seed whose bytes changed is written and only a seed no
# longer found is removed, so a build that changes no seed leaves the folder as it was for the
# replays reading it meanwhile.
cmake_policy(VERSION 3.25)
file(MAKE_DIRECTORY ${OUT})
set(gathered "")
foreach(glob ${GLOBS})
  get_filename_component(folder ${glob} DIRECTORY)
  get_filename_component(pattern ${glob} NAME)
  file(GLOB_RECURSE found ${ROOT}/${folder}/${pattern})
  foreach(file ${found})
    file(RELATIVE_PATH relative ${ROOT} ${file})
    string(REPLACE "/" "_" flat ${relative})
    file(COPY_FILE ${file} ${OUT}/${flat} ONLY_IF_DIFFERENT)
    list(APPEND gathered ${OUT}/${flat})
  endforeach()
endforeach()
file(GLOB present LIST_DIRECTORIES true ${OUT}/*)
foreach(entry ${present})
  if(NOT entry IN_LIST gathered)
    file(REMOVE_RECURSE ${entry})
  endif()
endforeach()
