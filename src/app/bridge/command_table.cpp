#include "app/bridge/command_table.hpp"

#include "base/lists.hpp"

namespace plivet::bridge {

Commands command_table() {
  Commands table;
  return table;
}

}  // namespace plivet::bridge
