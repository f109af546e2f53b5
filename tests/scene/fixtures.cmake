# The one-second footstep of the walk tests: a tone written by framegen, encoded by lame.
set(scene_fixtures ${CMAKE_BINARY_DIR}/fixtures/scene)
find_program(LAME_EXECUTABLE lame REQUIRED)

add_custom_command(
  OUTPUT ${scene_fixtures}/step.mp3
  COMMAND ${CMAKE_COMMAND} -E make_directory ${scene_fixtures}
  COMMAND framegen tone ${scene_fixtures}/step.wav --seconds 1 --hz 220
  COMMAND ${LAME_EXECUTABLE} --quiet -t -b 96 -m m ${scene_fixtures}/step.wav ${scene_fixtures}/step.mp3
  DEPENDS framegen
  COMMENT "Encoding the scene test footstep")

add_custom_target(scene_fixtures DEPENDS ${scene_fixtures}/step.mp3)

foreach(test_target test_scene test_scene_gl)
  if(TARGET ${test_target})
    add_dependencies(${test_target} scene_fixtures)
  endif()
endforeach()

# The movie faces of the scene drawing tests play the movie tests' red-above-blue movie.
if(TARGET test_scene_gl)
  add_dependencies(test_scene_gl movie_fixtures)
endif()
