#pragma once

#include <QString>

#include <memory>

namespace tarvex {

// A named bin of fixed capacity, in the same unit as the entity sizes.
class clsContainer {
public:
    double ContainerCapacity() const { return capacity_; }
    void SetContainerCapacity(double vData) { capacity_ = vData; }

    const QString& ContainerName() const { return name_; }
    void SetContainerName(const QString& vData) { name_ = vData; }

private:
    QString name_;
    double capacity_ = 0.0;
};

using ContainerPtr = std::shared_ptr<clsContainer>;

}  // namespace tarvex
