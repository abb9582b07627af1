#pragma once
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace RavikCommon {

// The diagnostic logging facade. A shipping build writes nothing; development builds
// forward to the engine's diagnostic lines, which can also be switched off at run time.
class EditorDebug {
 public:
  template <class T>
  static void Log(const T& message, const Engine::Object* context = nullptr) {
    if (Engine::Log::DiagnosticsEnabled()) Engine::Log::DiagInfo(Text(message));
  }
  template <class T>
  static void LogWarning(const T& message, const Engine::Object* context = nullptr) {
    if (Engine::Log::DiagnosticsEnabled()) Engine::Log::DiagWarning(Text(message));
  }
  template <class T>
  static void LogError(const T& message, const Engine::Object* context = nullptr) {
    if (Engine::Log::DiagnosticsEnabled()) Engine::Log::DiagError(Text(message));
  }

 private:
  template <class T>
  static std::string Text(const T& message) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(message));
    } else if constexpr (requires { message.ToString(); }) {
      return message.ToString();
    } else {
      std::ostringstream out;
      out << message;
      return out.str();
    }
  }
};

}  // namespace RavikCommon
