/*
 * Keeps handlers and state updaters by command id, and uses them to run commands and refresh
 * actions. Both run() and applyTo() build a CommandUi, pass it through update() and act on what
 * was set there, so they decide the enabled state by the same path. An exact id is looked up
 * before the ranges.
 */
#include <plat/ui/commands.h>
#include <plat/ui/menu.h>

#include <QAction>

namespace plat::ui {

void CommandMap::onCommand(int id, std::function<void()> handler) {
  handlers_[id] = [h = std::move(handler)](int) { h(); };
}

void CommandMap::onCommandRange(int first, int last, Handler handler) {
  handlerRanges_.push_back({{first, last}, std::move(handler)});
}

void CommandMap::onUpdate(int id, Updater updater) { updaters_[id] = std::move(updater); }

void CommandMap::onUpdateRange(int first, int last, Updater updater) {
  updaterRanges_.push_back({{first, last}, std::move(updater)});
}

const CommandMap::Handler* CommandMap::handlerFor(int id) const {
  if (auto it = handlers_.find(id); it != handlers_.end()) return &it->second;
  // Ranges include both ends and the first one registered wins: with 100-199 added before 150-160,
  // id 155 goes to 100-199.
  for (const auto& [range, handler] : handlerRanges_) {
    if (id >= range.first && id <= range.last) return &handler;
  }
  return nullptr;
}

const CommandMap::Updater* CommandMap::updaterFor(int id) const {
  if (auto it = updaters_.find(id); it != updaters_.end()) return &it->second;
  for (const auto& [range, updater] : updaterRanges_) {
    if (id >= range.first && id <= range.last) return &updater;
  }
  return nullptr;
}

void CommandMap::update(CommandUi& ui) const {
  if (const Updater* u = updaterFor(ui.id())) (*u)(ui);
  // Fills in the enabled state only when the updater left it unset, so an updater's own choice
  // stands even for a command with no handler.
  if (!ui.enabled() && autoDisable_ && ui.place() != CommandUi::Place::StatusPane) {
    ui.enable(handlerFor(ui.id()) != nullptr);
  }
}

bool CommandMap::run(int id) const {
  const Handler* h = handlerFor(id);
  if (!h) return false;
  CommandUi ui(id, CommandUi::Place::Query);
  update(ui);
  if (ui.enabled() && !*ui.enabled()) return false;
  (*h)(id);
  return true;
}

void CommandMap::applyTo(QAction* action, CommandUi::Place place) const {
  CommandUi ui(commandOf(action), place);
  update(ui);
  if (ui.enabled() && action->isEnabled() != *ui.enabled()) action->setEnabled(*ui.enabled());
  if (ui.check()) {
    // Any nonzero check value counts as on, so 2 shows as checked.
    const bool on = *ui.check() != 0;
    if (ui.radio() && !action->actionGroup()) setRadioMark(action, on);
    setCheckMark(action, on);
  }
  if (ui.text() && place == CommandUi::Place::Menu) {
    const QString text = QString::fromStdString(*ui.text());
    if (action->text() != text) action->setText(text);
  }
}

}  // namespace plat::ui
