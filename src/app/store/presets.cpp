#include "app/store/presets.hpp"

#include "app/store/ids.hpp"
#include "base/text.hpp"

namespace plivet::store {

Preset save_preset(Store& store, Preset preset) {
  if (text::is_blank(preset.name)) fail("donne un nom à la règle");
  if (text::is_blank(preset.id)) preset.id = new_id(store, "p");
  store.execute(
      "INSERT INTO presets (id, data) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET data = excluded.data",
      preset.id, json::write(preset));
  return preset;
}

void delete_preset(Store& store, std::string_view id) {
  store.execute("DELETE FROM presets WHERE id = ?1", id);
}

std::vector<Preset> list_presets(Store& store) {
  std::vector<Preset> presets;
  for (const auto& data :
       store.query_readable<std::string>("SELECT data FROM presets ORDER BY created_at, rowid")) {
    if (auto preset = json::try_read<Preset>(data)) presets.push_back(std::move(*preset));
  }
  return presets;
}

}  // namespace plivet::store
