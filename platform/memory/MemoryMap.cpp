/*
 * Serves the layers of a map and of a group layer by index from vectors, and assembles fixtures
 * for tests. Both kinds of container share one range check, which differs only in the source name
 * put into the error.
 */
#include "platform/memory/MemoryMap.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace tarnwick::memory {

namespace {

template <class List>
std::shared_ptr<ILayer> At(const List& list, int32_t index, const char* source) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        Raise(errors::kSubscriptOutOfRange, source,
              "Layer index " + std::to_string(index) + " is out of range.");
    }
    return list[static_cast<size_t>(index)];
}

} // namespace

int32_t MemoryMap::LayerCount() {
    ++layerCounts;
    return static_cast<int32_t>(layers_.size());
}

std::shared_ptr<ILayer> MemoryMap::Layer(int32_t index) {
    // Counted before the range check, so a read with a bad index is counted too.
    ++layerReads;
    return At(layers_, index, "IMap");
}

int32_t MemoryGroupLayer::Count() {
    return static_cast<int32_t>(members_.size());
}

std::shared_ptr<ILayer> MemoryGroupLayer::Layer(int32_t index) {
    return At(members_, index, "ICompositeLayer");
}

std::shared_ptr<MemoryGroupLayer> MakeGroup(std::string name,
                                            std::vector<std::shared_ptr<ILayer>> members) {
    auto group = std::make_shared<MemoryGroupLayer>(std::move(name));
    for (auto& member : members) {
        group->Add(std::move(member));
    }
    return group;
}

MemoryMapFixture MakeMapApplication(std::vector<std::shared_ptr<ILayer>> layers) {
    MemoryMapFixture fixture;
    fixture.map = std::make_shared<MemoryMap>();
    for (auto& layer : layers) {
        fixture.map->AddLayer(std::move(layer));
    }
    // Built from the inside out, since each constructor takes the part it wraps; the fixture keeps
    // the concrete types so that a test can still alter every part.
    fixture.document = std::make_shared<MemoryDocument>(fixture.map);
    fixture.application = std::make_shared<MemoryApplication>(fixture.document);
    return fixture;
}

} // namespace tarnwick::memory
