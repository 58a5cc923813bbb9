// The small object model the components stand on: persistent objects that copy themselves,
// components with an owner, removal notifications and the loading and destroying states.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SysUtils.h"

class TObject {
public:
  virtual ~TObject() = default;
  // The class's own name, for messages.
  virtual std::string ClassName() const { return "TObject"; }
};

class TPersistent : public TObject {
public:
  // Makes this object a copy of Source. The default asks Source to copy itself into this object
  // and raises EConvertError when neither side knows the other's class.
  virtual void Assign(const TPersistent* Source);
  std::string ClassName() const override { return "TPersistent"; }

protected:
  virtual void AssignTo(TPersistent* Dest) const;
  // Raises the invalid-type-conversion error for copying Source into this object.
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
  // A component with an owner is destroyed by it, unless it is destroyed first.
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string ClassName() const override { return "TComponent"; }

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& AName) { FName = AName; }
  const std::vector<TComponent*>& Components() const { return FComponents; }

  // Asks for Notification(AComponent, opRemove) when AComponent is destroyed; the request is
  // mutual, so AComponent hears of this component's end as well.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // The loading state: set while the component's properties are being read, ended by Loaded().
  bool IsLoading() const { return FLoading; }
  void BeginLoading() { FLoading = true; }
  void EndLoading();
  // The destroying state: set by Destroying(), which every destructor of a derived class calls
  // first, so that the component's own operations see it while the object is still whole.
  bool IsDestroying() const { return FDestroying; }
  // Loading or destroying: the state in which components skip their refresh work.
  bool IsLoadingOrDestroying() const { return FLoading || FDestroying; }
  void Destroying();

protected:
  // Told of components that are inserted into or removed from this component's owner, of this
  // component's own children, and of those this component asked FreeNotification for.
  virtual void Notification(TComponent* AComponent, TOperation Operation) {}
  virtual void Loaded() {}

private:
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void NotifyAll(TComponent* AComponent, TOperation Operation);

  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  bool FLoading = false;
  bool FDestroying = false;
};
