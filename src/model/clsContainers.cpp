/*
 * Builds a container from the arguments, appends it to the list under the given key and returns a
 * pointer to that same object.
 */
#include "model/clsContainers.h"

namespace tarvex {

ContainerPtr clsContainers::Add(const QString& ContainerName, double ContainerCapacity,
                                const QString& sKey) {
    auto container = std::make_shared<clsContainer>();
    container->SetContainerName(ContainerName);
    container->SetContainerCapacity(ContainerCapacity);
    members_.Append(container, sKey);
    return container;
}

}  // namespace tarvex
