# The screen tests read the game tests' tone as the screens' own sounds.
add_dependencies(test_screens game_fixtures)
