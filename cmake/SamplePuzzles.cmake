# The puzzle masks and flame frames of the sample data, written by puzzlegen from the recipes of
# data/sample/puzzles.txt. A recipe line is
#   shield PATH SHAPE          a shield outline (BMP)
#   pattern PATH PATTERN       a division pattern (BMP)
#   flame FOLDER COUNT SIZE    FOLDER/candlelight0000.tga and on
#   table PATH WIDTH HEIGHT    the camera obscura's movie mask (BMP)
#   town PATH SIZE             the camera obscura's still picture (TGA)
# PATH and FOLDER are below the package stage. Include from SampleData.cmake.
set(sample_puzzle_recipes ${SAMPLE_SOURCE}/puzzles.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sample_puzzle_recipes})
file(STRINGS ${sample_puzzle_recipes} sample_puzzle_lines)

foreach(line ${sample_puzzle_lines})
  if(line MATCHES "^[ ]*(#|$)")
    continue()
  endif()
  separate_arguments(fields UNIX_COMMAND "${line}")
  list(POP_FRONT fields kind relative)
  if(kind STREQUAL "shield" OR kind STREQUAL "pattern")
    list(POP_FRONT fields number)
    set(outputs ${SAMPLE_STAGE}/${relative})
    if(kind STREQUAL "shield")
      set(options --shape ${number})
    else()
      set(options --pattern ${number})
    endif()
    get_filename_component(folder ${SAMPLE_STAGE}/${relative} DIRECTORY)
    set(staged ${relative})
  elseif(kind STREQUAL "table" OR kind STREQUAL "town")
    if(kind STREQUAL "table")
      list(POP_FRONT fields width height)
      set(options --width ${width} --height ${height})
    else()
      list(POP_FRONT fields size)
      set(options --size ${size})
    endif()
    set(outputs ${SAMPLE_STAGE}/${relative})
    get_filename_component(folder ${SAMPLE_STAGE}/${relative} DIRECTORY)
    set(staged ${relative})
  elseif(kind STREQUAL "flame")
    list(POP_FRONT fields count size)
    set(outputs "")
    set(staged "")
    math(EXPR last "${count} - 1")
    foreach(frame RANGE ${last})
      string(LENGTH "000${frame}" digits)
      math(EXPR cut "${digits} - 4")
      string(SUBSTRING "000${frame}" ${cut} 4 padded)
      list(APPEND outputs ${SAMPLE_STAGE}/${relative}/candlelight${padded}.tga)
      list(APPEND staged ${relative}/candlelight${padded}.tga)
    endforeach()
    set(options --count ${count} --size ${size})
    set(folder ${SAMPLE_STAGE}/${relative})
  else()
    message(FATAL_ERROR "puzzles.txt: unknown recipe kind \"${kind}\" in: ${line}")
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND puzzlegen ${kind} ${SAMPLE_STAGE}/${relative} ${options}
    DEPENDS puzzlegen ${sample_puzzle_recipes}
    VERBATIM)
  foreach(file ${staged})
    sample_stage_file(${file})
  endforeach()
endforeach()

# The librarian's subtitles (her movies are cmake/SampleLibraryMovies.cmake's): a line is
# MOVIE|ENGLISH|HUNGARIAN, one cue from 0.2 s to 1.8 s of the two-second movie, written by srttool
# into the level package beside the movie's name.
set(sample_librarian_subtitles
    "5-10-2 Konyvtaros - altalanos v1|Good evening. Whose book do you seek? Type the author: Verne or Dumas.|Jo estet. Kinek a konyvet keresi? Irja be a szerzot: Verne vagy Dumas."
    "5-10-3 Konyvtaros - altalanos v2|Welcome. We keep the books of Verne and Dumas: type the author's name.|Udvozlom. Verne es Dumas konyveit orizzuk: irja be a szerzo nevet."
    "5-10-4 Konyvtaros - altalanos v3 (ujra)|Once more: type the author's name, Verne or Dumas.|Meg egyszer: irja be a szerzo nevet, Verne vagy Dumas."
    "5-10-4 Konyvtaros - nincs ilyen konyv v1|We have no book by that name.|Ilyen nevu szerzo konyve nincs nalunk."
    "5-10-5 Konyvtaros - nincs ilyen konyv v2|I am sorry, there is no such book.|Sajnalom, ilyen konyv nincs."
    "5-11-1 Konyvtaros - konyv 1|Verne! Here is the book you seek.|Verne! Itt a keresett konyv."
    "5-11-2 Konyvtaros - konyv 2|Dumas! Here is the book you seek.|Dumas! Itt a keresett konyv.")
set(sample_librarian_folder level_00/Movie/Konyvtaros)
foreach(entry ${sample_librarian_subtitles})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 movie)
  list(GET fields 1 text_en)
  list(GET fields 2 text_hu)
  foreach(language en hu)
    set(relative "${sample_librarian_folder}/${movie}_${language}.srt")
    add_custom_command(
      OUTPUT "${SAMPLE_STAGE}/${relative}"
      COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_STAGE}/${sample_librarian_folder}
      COMMAND srttool write "${SAMPLE_STAGE}/${relative}" 0.2 1.8 "${text_${language}}"
      DEPENDS srttool
      VERBATIM)
    sample_stage_file("${relative}")
  endforeach()
endforeach()
