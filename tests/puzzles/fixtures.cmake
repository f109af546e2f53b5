# The tracks of the node sequence tests, written by framegen and encoded by lame: the credits'
# music of 100 seconds (steps of 5 seconds) and a short narration of the slideshow.
set(puzzle_fixtures ${CMAKE_BINARY_DIR}/fixtures/puzzles)
find_program(LAME_EXECUTABLE lame REQUIRED)

foreach(track IN ITEMS "credit:100" "narration:2")
  string(REPLACE ":" ";" parts ${track})
  list(GET parts 0 name)
  list(GET parts 1 seconds)
  add_custom_command(
    OUTPUT ${puzzle_fixtures}/${name}.mp3
    COMMAND ${CMAKE_COMMAND} -E make_directory ${puzzle_fixtures}
    COMMAND framegen tone ${puzzle_fixtures}/${name}.wav --seconds ${seconds} --hz 262
    COMMAND ${LAME_EXECUTABLE} --quiet -t -b 96 -m m ${puzzle_fixtures}/${name}.wav ${puzzle_fixtures}/${name}.mp3
    DEPENDS framegen
    COMMENT "Encoding the puzzle test track ${name}")
endforeach()

add_custom_target(puzzle_fixtures DEPENDS ${puzzle_fixtures}/credit.mp3 ${puzzle_fixtures}/narration.mp3)

foreach(test_target test_puzzles test_puzzles_gl)
  if(TARGET ${test_target})
    add_dependencies(${test_target} puzzle_fixtures)
  endif()
endforeach()
