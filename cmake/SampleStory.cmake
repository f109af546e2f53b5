# The story movies of the sample data: the intro, the guard's listening loop and three topics,
# the guard's call video, and the coachman's loop and three topics behind the old door (the
# endings). Each is generated frames at 25 fps encoded by kmvtool with a tone track encoded by
# lame, a loose file of the Data folder (movies are read from disk); the subtitles beside them are
# written by srttool (CRLF cues) into the level package. A movie line is
# NAME|FOLDER|SIZE|SECONDS|HZ|CUE START|CUE END|SUBTITLE TEXT: one cue between the two times in
# seconds (empty text: none written here; the guard's answer about the gate has its subtitles in
# both languages under data/sample). A talk's choice list slides away for half a second from the
# choice, and comes back 1 s before a topic's end, sliding in for half a second while the subtitle
# panel slides away: a topic's answer starts 0.6 s into the topic and ends 1.7 s before its end,
# so that the list and the answer's panel never pass over each other. Include from SampleData.cmake.
find_program(LAME_EXECUTABLE lame REQUIRED)

set(sample_story_work ${SAMPLE_WORK}/story)
set(sample_story_movies
    "intro|level_00/Movie|592x296|3|330|0.2|2.7|Dusk. The courtyard gate is shut."
    "loop|level_00/Dialogue/guard/Movie|400x300|2|220|||"
    "gate|level_00/Dialogue/guard/Movie|400x300|6|440|||"
    "bell|level_00/Dialogue/guard/Movie|400x300|4|490|0.6|2.3|Ring the bell three times."
    "name|level_00/Dialogue/guard/Movie|400x300|4|540|0.6|2.3|I am the guard. I will call you."
    "guardcall|level_00/Movie/Telefon|128x96|2|600|0.2|1.7|The code comes by message."
    "loop|level_00/Dialogue/ending/Movie|400x300|2|230|||"
    "slides|level_00/Dialogue/ending/Movie|400x300|3|500|0.6|2.7|Farewell! The slides close the story."
    "demo|level_00/Dialogue/ending/Movie|400x300|3|520|0.6|2.7|Farewell! The end of the demo closes it."
    "stay|level_00/Dialogue/ending/Movie|400x300|4|560|0.6|2.3|The coach will wait for you.")

set(sample_story_outputs "")
foreach(movie ${sample_story_movies})
  string(REPLACE "|" ";" fields "${movie}")
  list(GET fields 0 name)
  list(GET fields 1 folder)
  list(GET fields 2 size)
  list(GET fields 3 seconds)
  list(GET fields 4 hertz)
  list(GET fields 5 cue_start)
  list(GET fields 6 cue_end)
  list(GET fields 7 text)
  # Movies of one name in two folders (the two loops) are made apart.
  string(REPLACE "/" "_" stem "${folder}_${name}")
  math(EXPR frame_count "25 * ${seconds}")
  math(EXPR last "${frame_count} - 1")
  set(frames "")
  foreach(index RANGE 0 ${last})
    string(LENGTH "${index}" digits)
    math(EXPR padding "4 - ${digits}")
    string(REPEAT "0" ${padding} zeros)
    list(APPEND frames ${sample_story_work}/${stem}/frame_${zeros}${index}.bmp)
  endforeach()
  add_custom_command(
    OUTPUT ${frames}
    COMMAND framegen frames ${sample_story_work}/${stem} --size ${size} --count ${frame_count} --pattern halves
    DEPENDS framegen
    COMMENT "Generating the frames of the sample movie ${name}")
  add_custom_command(
    OUTPUT ${sample_story_work}/${stem}.mp3
    COMMAND framegen tone ${sample_story_work}/${stem}.wav --seconds ${seconds} --hz ${hertz}
    COMMAND ${LAME_EXECUTABLE} --quiet -t -b 96 -m m ${sample_story_work}/${stem}.wav ${sample_story_work}/${stem}.mp3
    DEPENDS framegen
    COMMENT "Encoding the track of the sample movie ${name}")
  set(output ${SAMPLE_DATA}/${folder}/${name}.kmv)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_DATA}/${folder}
    COMMAND kmvtool make ${output} --fps 25 --frames-per-chunk 25 --audio ${sample_story_work}/${stem}.mp3 ${frames}
    DEPENDS kmvtool ${frames} ${sample_story_work}/${stem}.mp3
    COMMENT "Encoding the sample movie ${name}")
  list(APPEND sample_story_outputs ${output})
  if(NOT text STREQUAL "")
    foreach(language en hu)
      set(subtitles ${SAMPLE_STAGE}/${folder}/${name}_${language}.srt)
      add_custom_command(
        OUTPUT ${subtitles}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_STAGE}/${folder}
        COMMAND srttool write ${subtitles} ${cue_start} ${cue_end} "${text}"
        DEPENDS srttool
        VERBATIM)
      sample_stage_file(${folder}/${name}_${language}.srt)
    endforeach()
  endif()
endforeach()

add_custom_target(sample_story_movies DEPENDS ${sample_story_outputs})
