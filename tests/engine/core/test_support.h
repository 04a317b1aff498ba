/*
 * Supplies small components for lifecycle and routine tests. Recorders with different tags can
 * share one list, so the order of callbacks across nodes can be compared as plain strings.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/component.h"
#include "engine/core/node.h"

namespace vt::test {

/// Records every lifecycle call it receives into a shared log as "name:Callback".
class Recorder : public Component {
 public:
  Recorder(std::vector<std::string>* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  // One callback becomes two distinct entries: true logs "tag:Pause" and false logs "tag:Resume".
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }

 private:
  void Note(const char* what) { log_->push_back(tag_ + ":" + what); }
  // Borrowed from the test and must outlive the component, since OnDestroy still writes to it.
  std::vector<std::string>* log_;
  std::string tag_;
};

/// An empty component to own routines.
class Host : public Component {};

}  // namespace vt::test
