# The pictures of the sample data, drawn by picgen in one run from the recipes of
# data/sample/pictures.txt. A recipe line is
#   kim PATH ARGS...    a "KIM10" image drawn by picgen picture with ARGS
#   mask PATH ARGS...   the same, clear where nothing is drawn (cursors, carried items)
#   pano PATH ARGS...   six labelled faces drawn by picgen cube with ARGS, packed by pantool; each
#                       "--layer NAME,STYLE,FACE,X,Y,W,H,TEXT" of ARGS adds the picture picgen
#                       draws for it to the panorama's overlay NAME, at (X, Y) of FACE
# PATH is below the package stage ("System/cursors/00_arrow.kim"). Include from SampleData.cmake.
set(sample_picture_recipes ${SAMPLE_SOURCE}/pictures.txt)
set(sample_picture_work ${SAMPLE_WORK}/pictures)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sample_picture_recipes})
file(STRINGS ${sample_picture_recipes} sample_picture_lines)

set(sample_picture_outputs "")
set(sample_panoramas "")
foreach(line ${sample_picture_lines})
  if(line MATCHES "^[ ]*(#|$)")
    continue()
  endif()
  separate_arguments(fields UNIX_COMMAND "${line}")
  list(GET fields 0 kind)
  list(GET fields 1 relative)
  if(kind STREQUAL "kim" OR kind STREQUAL "mask")
    list(APPEND sample_picture_outputs ${SAMPLE_STAGE}/${relative})
    sample_stage_file(${relative})
  elseif(kind STREQUAL "pano")
    string(REGEX REPLACE "[/.]" "_" stem "${relative}")
    set(faces "")
    foreach(letter N W S E T B)
      list(APPEND faces ${sample_picture_work}/${stem}_${letter}.bmp)
    endforeach()
    set(layers "")
    set(layer_pictures "")
    set(expect_layer FALSE)
    foreach(field ${fields})
      if(expect_layer)
        string(REPLACE "," ";" parts "${field}")
        list(GET parts 0 layer)
        list(GET parts 2 letter)
        list(GET parts 3 x)
        list(GET parts 4 y)
        string(FIND "NWSETB" "${letter}" face)
        set(picture ${sample_picture_work}/${stem}_${layer}_${letter}.bmp)
        list(APPEND layers --layer ${layer} ${face} ${x} ${y} ${picture})
        list(APPEND layer_pictures ${picture})
      endif()
      string(COMPARE EQUAL "${field}" "--layer" expect_layer)
    endforeach()
    list(APPEND sample_picture_outputs ${faces} ${layer_pictures})
    list(APPEND sample_panoramas ${relative})
    set(sample_faces_${stem} ${faces})
    set(sample_layers_${stem} ${layers})
    set(sample_layer_pictures_${stem} ${layer_pictures})
  else()
    message(FATAL_ERROR "pictures.txt: unknown recipe kind \"${kind}\" in: ${line}")
  endif()
endforeach()

add_custom_command(
  OUTPUT ${sample_picture_outputs}
  COMMAND picgen recipes ${sample_picture_recipes} ${SAMPLE_STAGE} ${sample_picture_work}
  DEPENDS picgen ${sample_picture_recipes}
  COMMENT "Drawing the pictures of the sample data"
  VERBATIM)

foreach(relative ${sample_panoramas})
  string(REGEX REPLACE "[/.]" "_" stem "${relative}")
  get_filename_component(folder ${SAMPLE_STAGE}/${relative} DIRECTORY)
  add_custom_command(
    OUTPUT ${SAMPLE_STAGE}/${relative}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND pantool ${SAMPLE_STAGE}/${relative} ${sample_faces_${stem}} ${sample_layers_${stem}}
    DEPENDS pantool ${sample_faces_${stem}} ${sample_layer_pictures_${stem}}
    VERBATIM)
  sample_stage_file(${relative})
endforeach()
