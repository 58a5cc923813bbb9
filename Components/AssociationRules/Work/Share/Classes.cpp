/*
 * Copies objects by double dispatch and keeps components in an ownership tree. A component enters
 * its owner's list on construction and leaves it on destruction, and NotifyAll reports both steps
 * to the owner and the siblings. Free-notification requests link components outside that tree and
 * are stored on both sides, so whichever end dies first can erase itself from the other.
 */
#include "Classes.h"

#include <algorithm>

void TPersistent::Assign(const TPersistent* Source) {
  if (Source != nullptr)
    Source->AssignTo(this);
  else
    AssignError(nullptr);
}

// The roles swap here so the message reads in the right direction: a TMemoryTable assigned to a
// TImageList gives "Cannot assign a TMemoryTable to a TImageList".
void TPersistent::AssignTo(TPersistent* Dest) const { Dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const {
  std::string SourceName = Source != nullptr ? Source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + SourceName + " to a " + ClassName());
}

TComponent::TComponent(TComponent* AOwner) {
  // Runs before any derived constructor body, so receivers of opInsert see the new object as a
  // plain TComponent.
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Tell those that asked; copy first, since receivers may remove their requests.
  std::vector<TComponent*> Notifies;
  Notifies.swap(FFreeNotifies);
  for (TComponent* C : Notifies) {
    // The back link goes before the call, so the receiver holds no pointer to this object
    // afterwards.
    auto& Theirs = C->FFreeNotifies;
    Theirs.erase(std::remove(Theirs.begin(), Theirs.end(), this), Theirs.end());
    C->Notification(this, TOperation::opRemove);
  }
  // Owned components go first, newest first, each telling its siblings and this owner.
  while (!FComponents.empty()) {
    TComponent* Child = FComponents.back();
    Child->Destroying();
    delete Child;
  }
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  auto& Theirs = AComponent->FFreeNotifies;
  if (std::find(Theirs.begin(), Theirs.end(), this) == Theirs.end()) Theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent),
                      FFreeNotifies.end());
  auto& Theirs = AComponent->FFreeNotifies;
  Theirs.erase(std::remove(Theirs.begin(), Theirs.end(), this), Theirs.end());
}

void TComponent::EndLoading() {
  if (!FLoading) return;
  // Cleared first, so Loaded() already sees IsLoading() as false.
  FLoading = false;
  Loaded();
}

void TComponent::Destroying() { FDestroying = true; }

void TComponent::InsertComponent(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  NotifyAll(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent), FComponents.end());
  AComponent->FOwner = nullptr;
  NotifyAll(AComponent, TOperation::opRemove);
}

// The owner and every component it owns hear of a component joining or leaving the owner.
void TComponent::NotifyAll(TComponent* AComponent, TOperation Operation) {
  if (!FDestroying) Notification(AComponent, Operation);
  // Iterates over a copy because a Notification override may add or remove components.
  std::vector<TComponent*> Siblings = FComponents;
  for (TComponent* C : Siblings)
    if (C != AComponent) C->Notification(AComponent, Operation);
}
