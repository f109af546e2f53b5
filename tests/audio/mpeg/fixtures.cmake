# Streams of the MPEG audio tests: tones, sweeps and noise bursts from tonegen, encoded by lame
# (layer III), twolame (layer II, one stream per allocation table) and mp1gen (layer I), and the
# synthetic layer III streams of mp3gen.
set(mpeg_fixtures ${CMAKE_BINARY_DIR}/fixtures/audio/mpeg)
find_program(LAME_EXECUTABLE lame REQUIRED)
find_program(TWOLAME_EXECUTABLE twolame REQUIRED)
set(mpeg_fixture_files "")

function(mpeg_source_wav rate channels)
  set(wav ${mpeg_fixtures}/source_${rate}_${channels}.wav)
  if(NOT TARGET mpeg_wav_${rate}_${channels})
    add_custom_command(OUTPUT ${wav}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${mpeg_fixtures}
      COMMAND tonegen ${wav} ${rate} ${channels} 1.5
      DEPENDS tonegen)
    add_custom_target(mpeg_wav_${rate}_${channels} DEPENDS ${wav})
  endif()
endfunction()

# NAME RATE CHANNELS ENCODER ARGS...
function(mpeg_fixture name rate channels encoder)
  mpeg_source_wav(${rate} ${channels})
  set(wav ${mpeg_fixtures}/source_${rate}_${channels}.wav)
  set(out ${mpeg_fixtures}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${encoder} ${ARGN} ${wav} ${out}
    DEPENDS ${wav}
    COMMENT "Encoding ${name}")
  set(mpeg_fixture_files ${mpeg_fixture_files} ${out} PARENT_SCOPE)
endfunction()

# Layer III: MPEG-1, MPEG-2 and MPEG 2.5 rates, CBR and VBR, stereo, joint stereo, mono, CRC.
mpeg_fixture(l3_44_cbr128_joint.mp3 44100 2 ${LAME_EXECUTABLE} --quiet -t -b 128 -m j)
mpeg_fixture(l3_48_cbr192_stereo.mp3 48000 2 ${LAME_EXECUTABLE} --quiet -t -b 192 -m s)
mpeg_fixture(l3_32_vbr_mono.mp3 32000 1 ${LAME_EXECUTABLE} --quiet -t -V 4 -m m)
mpeg_fixture(l3_44_cbr160_crc.mp3 44100 2 ${LAME_EXECUTABLE} --quiet -t -b 160 -p -m j)
mpeg_fixture(l3_44_vbr_joint.mp3 44100 2 ${LAME_EXECUTABLE} --quiet -t -V 2 -m j)
mpeg_fixture(l3_22_cbr64_joint.mp3 22050 2 ${LAME_EXECUTABLE} --quiet -t -b 64 -m j)
mpeg_fixture(l3_24_vbr_mono.mp3 24000 1 ${LAME_EXECUTABLE} --quiet -t -V 5 -m m)
mpeg_fixture(l3_16_cbr32_stereo.mp3 16000 2 ${LAME_EXECUTABLE} --quiet -t -b 32 -m s)
mpeg_fixture(l3_11_cbr32_joint.mp3 11025 2 ${LAME_EXECUTABLE} --quiet -t -b 32 -m j)
mpeg_fixture(l3_12_cbr24_mono.mp3 12000 1 ${LAME_EXECUTABLE} --quiet -t -b 24 -m m)
mpeg_fixture(l3_8_cbr16_mono.mp3 8000 1 ${LAME_EXECUTABLE} --quiet -t -b 16 -m m)
# Layer II: the bitrate per channel and the rate choose each allocation table.
mpeg_fixture(l2_44_128_table27.mp2 44100 2 ${TWOLAME_EXECUTABLE} --quiet -b 128 -m s)
mpeg_fixture(l2_44_192_table30.mp2 44100 2 ${TWOLAME_EXECUTABLE} --quiet -b 192 -m s)
mpeg_fixture(l2_48_64_table8.mp2 48000 2 ${TWOLAME_EXECUTABLE} --quiet -b 64 -m s)
mpeg_fixture(l2_32_64_table12.mp2 32000 2 ${TWOLAME_EXECUTABLE} --quiet -b 64 -m s)
mpeg_fixture(l2_48_160_joint.mp2 48000 2 ${TWOLAME_EXECUTABLE} --quiet -b 160 -m j)
mpeg_fixture(l2_44_96_mono.mp2 44100 1 ${TWOLAME_EXECUTABLE} --quiet -b 96 -m m)
mpeg_fixture(l2_24_64_lowrate.mp2 24000 2 ${TWOLAME_EXECUTABLE} --quiet -b 64 -m s)

# Layer I from mp1gen.
function(mpeg_layer1 name)
  set(out ${mpeg_fixtures}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${mpeg_fixtures}
    COMMAND mp1gen ${out} --seconds 1.5 ${ARGN}
    DEPENDS mp1gen
    COMMENT "Writing ${name}")
  set(mpeg_fixture_files ${mpeg_fixture_files} ${out} PARENT_SCOPE)
endfunction()
mpeg_layer1(l1_44_384_stereo.mp1 --rate 44100 --bitrate 384 --mode stereo)
mpeg_layer1(l1_48_256_joint_crc.mp1 --rate 48000 --bitrate 256 --mode joint --crc)
mpeg_layer1(l1_32_128_mono.mp1 --rate 32000 --bitrate 128 --mode mono)
mpeg_layer1(l1_22_128_stereo.mp1 --rate 22050 --bitrate 128 --mode stereo)

# Layer III from mp3gen: every block type, mixed blocks, every big-value table, mid-side and
# intensity stereo, at rates of MPEG-1, MPEG-2 and MPEG 2.5.
function(mpeg_generated_layer3 name)
  set(out ${mpeg_fixtures}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${mpeg_fixtures}
    COMMAND mp3gen ${out} ${ARGN}
    DEPENDS mp3gen
    COMMENT "Writing ${name}")
  set(mpeg_fixture_files ${mpeg_fixture_files} ${out} PARENT_SCOPE)
endfunction()
mpeg_generated_layer3(g3_44_msis.mp3 --rate 44100 --mode msis)
mpeg_generated_layer3(g3_48_is.mp3 --rate 48000 --mode is)
mpeg_generated_layer3(g3_32_stereo.mp3 --rate 32000 --mode stereo)
mpeg_generated_layer3(g3_44_mono.mp3 --rate 44100 --mode mono)
# At the lower rates intensity stereo is compared without mixed blocks: there libmpg123 takes the
# long part as eight bands and the short positions where the full-rate layout keeps them, so it
# cannot be the reference (mixed blocks at those rates are compared in the other streams).
mpeg_generated_layer3(g3_22_msis.mp3 --rate 22050 --mode msis --mixed no)
mpeg_generated_layer3(g3_24_is.mp3 --rate 24000 --mode is --mixed no)
mpeg_generated_layer3(g3_16_ms.mp3 --rate 16000 --mode ms)
mpeg_generated_layer3(g3_11_msis.mp3 --rate 11025 --mode msis --mixed no)
mpeg_generated_layer3(g3_12_mono.mp3 --rate 12000 --mode mono)
mpeg_generated_layer3(g3_8_is.mp3 --rate 8000 --mode is --mixed no)
mpeg_generated_layer3(g3_8_stereo.mp3 --rate 8000 --mode stereo)
# Variable bitrate, its first frames the richest: the length estimate is half of its 40 frames.
mpeg_generated_layer3(g3_44_vbr.mp3 --rate 44100 --mode stereo --frames 40
                      --bitrates 320,320,320,320,320,320,320,320,128)

add_custom_target(mpeg_fixtures DEPENDS ${mpeg_fixture_files})
foreach(test_target test_audio_mpeg bench_mpeg_decode)
  if(TARGET ${test_target})
    add_dependencies(${test_target} mpeg_fixtures)
  endif()
endforeach()
