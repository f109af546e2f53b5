# The translation overlay of the sample's sign, "level_00\Globals\sign.ksm": one region (id 1) over
# the sign's writing, its mask a white picture drawn by picgen and packed by masktool. Include
# from SampleData.cmake before the packages are packed.
set(sample_document_work ${SAMPLE_WORK}/documents)
set(sample_sign_mask ${SAMPLE_STAGE}/level_00/Globals/sign.ksm)
add_custom_command(
  OUTPUT ${sample_sign_mask}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${sample_document_work} ${SAMPLE_STAGE}/level_00/Globals
  COMMAND picgen picture ${sample_document_work}/sign_region.bmp --size 440x120 --top 255,255,255
          --bottom 255,255,255
  COMMAND masktool write ${sample_sign_mask} 1,80,140,${sample_document_work}/sign_region.bmp
  DEPENDS picgen masktool
  COMMENT "Packing the mask of the sample sign"
  VERBATIM)
sample_stage_file(level_00/Globals/sign.ksm)
