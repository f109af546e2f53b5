# The sounds of the sample data: generated tones encoded by lame as MPEG-1 layer III, from the
# recipes of data/sample/sounds.txt. A recipe line is
#   tone PATH SECONDS HZ   a sine tone of whole seconds (framegen tone)
#   noise PATH SECONDS     a short tone, sweep and noise bursts (tonegen, fractions allowed)
# PATH is below the package stage ("System/screens/sounds/on_click.mp3"). Include from
# SampleData.cmake.
find_program(LAME_EXECUTABLE lame REQUIRED)
set(sample_sound_recipes ${SAMPLE_SOURCE}/sounds.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sample_sound_recipes})
file(STRINGS ${sample_sound_recipes} sample_sound_lines)

foreach(line ${sample_sound_lines})
  if(line MATCHES "^[ ]*(#|$)")
    continue()
  endif()
  separate_arguments(fields UNIX_COMMAND "${line}")
  list(POP_FRONT fields kind relative seconds)
  set(output ${SAMPLE_STAGE}/${relative})
  get_filename_component(folder ${output} DIRECTORY)
  string(REGEX REPLACE "[/.]" "_" stem "${relative}")
  set(wave ${SAMPLE_WORK}/sounds/${stem}.wav)
  if(kind STREQUAL "tone")
    list(POP_FRONT fields hertz)
    set(generate framegen tone ${wave} --seconds ${seconds} --hz ${hertz})
    set(generator framegen)
  elseif(kind STREQUAL "noise")
    set(generate tonegen ${wave} 44100 1 ${seconds})
    set(generator tonegen)
  else()
    message(FATAL_ERROR "sounds.txt: unknown recipe kind \"${kind}\" in: ${line}")
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder} ${SAMPLE_WORK}/sounds
    COMMAND ${generate}
    COMMAND ${LAME_EXECUTABLE} --quiet -t -b 64 -m m ${wave} ${output}
    DEPENDS ${generator} ${sample_sound_recipes}
    VERBATIM)
  sample_stage_file(${relative})
endforeach()
