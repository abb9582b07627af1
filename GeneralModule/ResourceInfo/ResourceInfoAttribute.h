#pragma once
#include <string>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceIdentifier.h"

namespace RavikCommon {

// One (id, path) declaration of a template component class: the template at `path` in the
// built-in resources is the one created for `resourceID`.
class ResourceInfoAttribute {
 public:
  ResourceIdentifier resourceID;
  std::string resouceAssetPath;

  ResourceInfoAttribute(ResourceIdentifier _resourceID, std::string _resourceAssetPath)
      : resourceID(_resourceID), resouceAssetPath(std::move(_resourceAssetPath)) {}
  ResourceInfoAttribute(int _resouceID_Int, std::string _resourceAssetPath)
      : resourceID(_resouceID_Int), resouceAssetPath(std::move(_resourceAssetPath)) {}

  ResourceIdentifier ResourceID() const { return resourceID; }
  const std::string& ResourceAssetPath() const { return resouceAssetPath; }
  std::string ToString() const { return resourceID.ToString() + ": " + resouceAssetPath; }
};

}  // namespace RavikCommon

// Declares a class's (id, path) pairs, in order, inside the class body. A subclass does not
// inherit them: ResourcesController reads only the declarations whose owner is the class asked.
//   class StageCatalogUnit_Root : public Engine::Component {
//    public:
//     RESOURCE_INFO(StageCatalogUnit_Root, {ResourceIdentifier::StageCatalogUnit_Root_L, "UI/..._L"},
//                                          {ResourceIdentifier::StageCatalogUnit_Root_R, "UI/..._R"})
#define RESOURCE_INFO_LIST(Class, ...)                                                         \
  using ResourceInfoOwner = Class;                                                             \
  static const std::vector<::RavikCommon::ResourceInfoAttribute>& ResourceInfoAttributes() {  \
    static const std::vector<::RavikCommon::ResourceInfoAttribute> infos = __VA_ARGS__;       \
    return infos;                                                                              \
  }
#define RESOURCE_INFO(Class, ...) \
  RESOURCE_INFO_LIST(Class, std::vector<::RavikCommon::ResourceInfoAttribute>{__VA_ARGS__})
