/*
 * Defines the record's special members here, where Model is complete; the header only
 * forward-declares it for the unique_ptr.
 */
#include "scene/SceneObject.h"

#include "graphics/Model.h"

SceneObjectRecord::SceneObjectRecord() = default;
SceneObjectRecord::SceneObjectRecord(SceneObjectRecord&&) noexcept = default;
SceneObjectRecord& SceneObjectRecord::operator=(SceneObjectRecord&&) noexcept = default;
SceneObjectRecord::~SceneObjectRecord() = default;
