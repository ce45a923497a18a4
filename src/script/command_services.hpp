// The services that command handlers of the subsystems reach, carried by the script machine.
//
// A subsystem that owns commands installs its handlers into the command table and provides itself here; its
// handlers then ask for it by type (`machine.services.get<graphics::LayerService>()`), never for the whole
// engine. Tests provide a real service built from fake platform parts, or a stand-in of the same type, and
// run the handlers against it.
#pragma once

#include <typeindex>
#include <utility>
#include <vector>

namespace qalen {

class CommandServices {
  public:
    // Makes `service` the one handlers get for its type (replacing an earlier one).
    template <class Service>
    void provide(Service& service) {
        const std::type_index key(typeid(Service));
        for (auto& [slotKey, pointer] : slots_)
            if (slotKey == key) {
                pointer = &service;
                return;
            }
        slots_.emplace_back(key, &service);
    }

    // The service of that type, or null when none was provided.
    template <class Service>
    Service* find() const {
        const std::type_index key(typeid(Service));
        for (const auto& [slotKey, pointer] : slots_)
            if (slotKey == key) return static_cast<Service*>(pointer);
        return nullptr;
    }

    // The service of that type. A handler is only installed by the subsystem that provides its service, so a
    // missing one is a fault of the set-up: it ends the program rather than run a handler against nothing.
    template <class Service>
    Service& get() const {
        Service* service = find<Service>();
        if (service == nullptr) missing(typeid(Service).name());
        return *service;
    }

  private:
    [[noreturn]] static void missing(const char* typeName);

    std::vector<std::pair<std::type_index, void*>> slots_;
};

}  // namespace qalen
