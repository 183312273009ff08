#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace tarlex::platform {

// The device and OS facilities that platform code provides to the application.
enum class Facility { printing, scanner, audio, customerDisplay, updater, autostart };

// The base of each facility's interface, which names its facility:
//
//     class PrintingFacility : public FacilityInterface {
//     public:
//         static constexpr Facility facility = Facility::printing;
//         ...
//     };
//
// One interface per facility: the registry keeps one slot for each.
class FacilityInterface {
public:
    virtual ~FacilityInterface() = default;
};

template <class I>
concept FacilityType
    = std::derived_from<I, FacilityInterface> && std::same_as<std::remove_cv_t<decltype(I::facility)>, Facility>;

// Where each facility publishes its implementation and the application finds it.
class PlatformRegistry final {
public:
    // Publishes the implementation (not null) of I's facility, replacing an earlier one.
    template <FacilityType I> void publish(std::unique_ptr<I> implementation)
    {
        publishAt(I::facility, std::move(implementation));
    }
    // The published implementation of I's facility; none until it is published.
    template <FacilityType I> I* find() const { return static_cast<I*>(at(I::facility)); }

    // The facilities published so far, each once, in the order of their first publication.
    const std::vector<Facility>& published() const { return m_published; }

private:
    void publishAt(Facility facility, std::unique_ptr<FacilityInterface> implementation);
    FacilityInterface* at(Facility facility) const;

    std::map<Facility, std::unique_ptr<FacilityInterface>> m_slots;
    std::vector<Facility> m_published;
};

// One facility's registration: it publishes its implementation into the registry.
using PlatformPlugin = std::function<void(PlatformRegistry&)>;

// The registrations of the facilities that exist, in the order the host runs them; none
// has an implementation yet.
const std::vector<PlatformPlugin>& platformPlugins();

// Runs the registrations in list order, so that a facility may look up those listed before
// it; the order of the list is the order facilities can rely on.
void registerPlatformPlugins(
    PlatformRegistry& registry, const std::vector<PlatformPlugin>& plugins = platformPlugins());

} // namespace tarlex::platform
