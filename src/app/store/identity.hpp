#pragma once

// The names under which Plivet keeps its data, and those of the earlier product from which it inherits.
namespace plivet::store {

// Names the data folder and the keyring service.
inline constexpr const char* app_id = "com.brenholt.plivet";
inline constexpr const char* database_name = "plivet.db";

inline constexpr const char* legacy_app_id = "com.brenholt.brenmail";
inline constexpr const char* legacy_database_name = "brenmail.db";

}  // namespace plivet::store
