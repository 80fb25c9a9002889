/*
 * Ties text keys to members for one preset asset and two camera components, each through a chain
 * of Field calls on its own builder.
 */
#include "shooting/RegisterCameraTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "shooting/CameraFollowerPresetData.h"
#include "shooting/CameraMan.h"
#include "shooting/CameraManager.h"
#include "shooting/TransformFollower.h"

void RegisterCameraTypes(eng::TypeRegistry& r) {
    using P = CameraFollowerPresetData;
    // Six of these keys match those of the TransformFollowerPresetData record; cameraFov is the
    // addition. The two lists are written out separately, so a key changed in one stays unchanged
    // in the other.
    r.Asset<P>("CameraFollowerPresetData")
        .Field("positionOffset", &P::positionOffset)
        .Field("eulerOffset", &P::eulerOffset)
        .Field("positionDamping", &P::positionDamping)
        .Field("rotationDamping", &P::rotationDamping)
        .Field("positionMode", &P::positionMode)
        .Field("rotationMode", &P::rotationMode)
        .Field("cameraFov", &P::cameraFov);

    // The string is the key and the member pointer the storage, so renaming a member need not
    // change its key.
    r.Component<CameraManager>("CameraManager")
        .Field("userCamera", &CameraManager::userCamera)
        .Field("uiCamera", &CameraManager::uiCamera)
        .Field("mainCamera", &CameraManager::mainCamera);

    r.Component<CameraMan>("CameraMan")
        .Field("cameraOffset", &CameraMan::cameraOffset)
        .Field("cameraDamp", &CameraMan::cameraDamp)
        .Field("cameraRefDamp", &CameraMan::cameraRefDamp)
        .Field("zoomOffset", &CameraMan::zoomOffset)
        .Field("smoothOffset", &CameraMan::smoothOffset)
        .Field("dampOffset", &CameraMan::dampOffset);
}
