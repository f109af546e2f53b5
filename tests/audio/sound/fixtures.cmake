# Sound fixtures: tones encoded by lame as MPEG-1 layer III, and wrappers around them.
find_program(LAME_EXECUTABLE lame REQUIRED)
set(SOUND_FIXTURES ${CMAKE_BINARY_DIR}/fixtures/audio/sound)
add_executable(sound_fixture_writer ${CMAKE_CURRENT_LIST_DIR}/SoundFixtureWriter.cc)

set(sound_fixture_files "")

# name rate(Hz) lame-rate(kHz) channels frames lame-mode bitrate [further lame options]
function(sound_fixture_tone name rate khz channels frames mode bitrate)
  set(raw ${SOUND_FIXTURES}/${name}.raw)
  set(mp3 ${SOUND_FIXTURES}/${name}.mp3)
  add_custom_command(
    OUTPUT ${mp3}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SOUND_FIXTURES}
    COMMAND sound_fixture_writer tone ${rate} ${channels} ${frames} ${raw}
    COMMAND ${LAME_EXECUTABLE} --quiet -r -s ${khz} --bitwidth 16 --signed --little-endian -m ${mode}
            -b ${bitrate} ${ARGN} ${raw} ${mp3}
    DEPENDS sound_fixture_writer
    COMMENT "Encoding sound fixture ${name}.mp3")
  set(sound_fixture_files ${sound_fixture_files} ${mp3} PARENT_SCOPE)
endfunction()

sound_fixture_tone(tone44s 44100 44.1 2 66150 j 128)
sound_fixture_tone(short44s 44100 44.1 2 26460 j 128)
sound_fixture_tone(tone48s 48000 48 2 24000 j 160)
sound_fixture_tone(tone32m 32000 32 1 22400 m 64)
# The lowest bitrate of MPEG-1 and of MPEG-2, at the rate given (lame would resample them).
sound_fixture_tone(low32k44m 44100 44.1 1 44100 m 32 --resample 44.1)
sound_fixture_tone(low8k22m 22050 22.05 1 22050 m 8 --resample 22.05)
# A free bitrate, which lame writes with bitrate index 0.
sound_fixture_tone(free320k44s 44100 44.1 2 26460 j 320 --freeformat)

add_custom_command(
  OUTPUT ${SOUND_FIXTURES}/junk44s.mp3 ${SOUND_FIXTURES}/riff44s.wav ${SOUND_FIXTURES}/riffbig44s.wav
         ${SOUND_FIXTURES}/nosync.bin
  COMMAND sound_fixture_writer junk ${SOUND_FIXTURES}/short44s.mp3 ${SOUND_FIXTURES}/junk44s.mp3
  COMMAND sound_fixture_writer riff ${SOUND_FIXTURES}/short44s.mp3 ${SOUND_FIXTURES}/riff44s.wav 0
  COMMAND sound_fixture_writer riff ${SOUND_FIXTURES}/short44s.mp3 ${SOUND_FIXTURES}/riffbig44s.wav 1
  COMMAND sound_fixture_writer nosync ${SOUND_FIXTURES}/nosync.bin
  DEPENDS sound_fixture_writer ${SOUND_FIXTURES}/short44s.mp3
  COMMENT "Writing wrapped sound fixtures")
list(APPEND sound_fixture_files ${SOUND_FIXTURES}/junk44s.mp3 ${SOUND_FIXTURES}/riff44s.wav
  ${SOUND_FIXTURES}/riffbig44s.wav ${SOUND_FIXTURES}/nosync.bin)

# Streams of our own layer III writer, alone and behind what other writers leave before the first
# frame: ID3v2 tags like an encoder's with a cover picture, a false sync, random bytes.
function(sound_fixture_generated name)
  set(out ${SOUND_FIXTURES}/${name})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SOUND_FIXTURES}
    COMMAND mp3gen ${out} --rate 44100 --mode stereo ${ARGN}
    DEPENDS mp3gen
    COMMENT "Writing sound fixture ${name}")
  set(sound_fixture_files ${sound_fixture_files} ${out} PARENT_SCOPE)
endfunction()

sound_fixture_generated(gen44s.mp3 --frames 12)
sound_fixture_generated(gentag1536k44s.mp3 --frames 12 --tag 1572864)
sound_fixture_generated(gentagfooter44s.mp3 --frames 12 --tag 8192 --footer yes)
sound_fixture_generated(genfalsesync44s.mp3 --frames 12 --junk false)
sound_fixture_generated(genjunk900k44s.mp3 --frames 12 --junk 921600)
sound_fixture_generated(gen3s44s.mp3 --frames 115)
sound_fixture_generated(gencover3s44s.mp3 --frames 115 --tag 120000)
# The longest layer III frames: 1440 bytes at 320 kbit/s and 32000 Hz.
sound_fixture_generated(gen32s.mp3 --frames 12 --rate 32000)
# MPEG-2 and MPEG 2.5 layer III, the rates of speech.
sound_fixture_generated(gen22s.mp3 --frames 24 --rate 22050)
sound_fixture_generated(gen24m.mp3 --frames 24 --rate 24000 --mode mono)
sound_fixture_generated(gen16s.mp3 --frames 24 --rate 16000 --mode ms)
sound_fixture_generated(gen11m.mp3 --frames 24 --rate 11025 --mode mono)
sound_fixture_generated(gen8m.mp3 --frames 24 --rate 8000 --mode mono)

# Layer I of our own writer: MPEG-1, and MPEG-2 with a CRC.
function(sound_fixture_layer1 name)
  set(out ${SOUND_FIXTURES}/${name})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SOUND_FIXTURES}
    COMMAND mp1gen ${out} --seconds 0.3 ${ARGN}
    DEPENDS mp1gen
    COMMENT "Writing sound fixture ${name}")
  set(sound_fixture_files ${sound_fixture_files} ${out} PARENT_SCOPE)
endfunction()

sound_fixture_layer1(l1_44s.mp1 --rate 44100 --bitrate 384 --mode stereo)
sound_fixture_layer1(l1_22m_crc.mp1 --rate 22050 --bitrate 128 --mode mono --crc)

# 3 s whose first frames are its richest, as VBR encoders write them: the length estimate from
# them is 1.9 s; 3 s whose first frames are its poorest, estimated at 4.4 s. And exactly 3 s at
# 48 kHz mono: three halves of a stream's ring.
sound_fixture_generated(genvbr3s44s.mp3 --frames 115 --bitrates 320,320,320,320,320,320,320,320,192)
sound_fixture_generated(genvbrpoor3s44s.mp3 --frames 115 --bitrates 128,128,128,128,128,128,128,128,192)
sound_fixture_generated(gen3s48m.mp3 --frames 125 --rate 48000 --mode mono)

add_custom_target(sound_fixtures ALL DEPENDS ${sound_fixture_files})
foreach(test_target test_audio_sound test_audio_mpeg test_audio_manager test_scene test_puzzles)
  if(TARGET ${test_target})
    add_dependencies(${test_target} sound_fixtures)
  endif()
endforeach()
