#include "app/dictation/installation.hpp"

#include "app/dictation/download.hpp"
#include "app/services/app_folders.hpp"
#include "app/services/shared_state.hpp"
#include "base/addresses.hpp"
#include "base/archive.hpp"
#include "base/lists.hpp"
#include "base/process.hpp"

namespace plivet::dictation {
namespace {

constexpr DictationModel precise_model{"ggml-large-v3-turbo-q5_0.bin",
                                       "394221709cd5ad1f40c46e6031ca61bce88931e6e088c188294c6d5a55ffa7e2",
                                       574'041'195};
constexpr DictationModel fast_model{
    "ggml-small-q5_1.bin", "ae85e4a935d7a567bd102fe55afc16bb595bdb618e11b2fc7591bc08120411bb", 190'085'487};

constexpr std::string_view engine_name = "whisper-cli";
constexpr std::string_view engine_in_archive = "Release/whisper-cli";
constexpr std::string_view engine_archive = "whisper-bin-x64.zip";
constexpr uint64_t engine_archive_size = 8'928'640;
// The maker chooses the archive and gives its digest, not its size: this bounds any build of the engine.
constexpr uint64_t most_engine_archive_bytes = uint64_t{512} << 20;

std::optional<fs::path> tools_dir(const Services& services) {
  auto local = local_folder(services.platform.folders);
  return local ? std::optional(*local / "tools" / "whisper") : std::nullopt;
}

bool has_engine_archive(const MakerSettings& maker) {
  return !maker.dictation_engine_url.empty() && !maker.dictation_engine_sha256.empty();
}

// The engine that was downloaded; in a build that has none to download, the system's.
std::optional<fs::path> find_engine(const Services& services, const fs::path& tools) {
  if (!has_engine_archive(services.maker)) return find_program(engine_name);
  fs::path engine = tools / "bin" / engine_in_archive;
  return path_exists(engine) ? std::optional(engine) : std::nullopt;
}

void extract(const fs::path& archive, const fs::path& folder) {
  for (const ArchivedFile& file : read_archive(read_file(archive))) {
    if (file.path.is_absolute() || contains(file.path, "..")) fail("chemin refusé : {}", file.path.string());
    make_folders((folder / file.path).parent_path());
    replace_file(folder / file.path, file.bytes, fs::perms(file.executable ? 0755 : 0644));
  }
}

// The engine takes its place whole or not at all, so that half of one never counts as installed.
void unpack_engine(const fs::path& archive, const fs::path& tools) {
  const fs::path staging = tools / "bin.part";
  OnExit clean_up([&] {
    std::error_code ignored;
    fs::remove(archive, ignored);
    fs::remove_all(staging, ignored);
  });
  try {
    extract(archive, staging);
    if (!path_exists(staging / engine_in_archive)) fail("{} absent de l'archive", engine_in_archive);
    fs::remove_all(tools / "bin");
    rename_file(staging, tools / "bin");
  } catch (const std::exception& error) {
    fail("décompression du moteur de dictée impossible ({})", error.what());
  }
}

void install_engine(const Services& services, const fs::path& tools, DictationProgress& progress) {
  if (!has_engine_archive(services.maker)) {
    fail(
        "le moteur de dictée manque : installe whisper.cpp, pour que la commande {} soit dans le PATH, puis "
        "réessaie",
        engine_name);
  }
  const fs::path archive = tools / engine_archive;
  download_verified(services, services.maker.dictation_engine_url, archive,
                    {.sha256 = services.maker.dictation_engine_sha256,
                     .most_bytes = most_engine_archive_bytes,
                     .counted_bytes = engine_archive_size},
                    progress);
  unpack_engine(archive, tools);
}

}  // namespace

const DictationModel& model_of(const std::optional<std::string>& quality) {
  return quality == "rapide" ? fast_model : precise_model;
}

std::optional<Installation> find_installation(const Services& services, const DictationModel& model) {
  std::optional<fs::path> tools = tools_dir(services);
  std::optional<fs::path> engine = tools ? find_engine(services, *tools) : std::nullopt;
  if (!engine || !path_exists(*tools / model.file_name)) return std::nullopt;
  return Installation{*engine, *tools / model.file_name};
}

void install(const Services& services, const DictationModel& model) {
  const fs::path tools = value_or_fail(tools_dir(services), "dossier de Plivet introuvable");
  make_folders(tools);
  // The engine and the models take their names whole, so what is there can be used without waiting for an
  // installation of another model, whose download may last minutes.
  if (find_engine(services, tools) && path_exists(tools / model.file_name)) return;

  // The one before may have fetched what this one lacks.
  const std::lock_guard one_at_a_time(services.state.dictation_installation);
  const bool lacks_engine = !find_engine(services, tools);
  const bool lacks_model = !path_exists(tools / model.file_name);
  DictationProgress progress{.total =
                                 (lacks_engine ? engine_archive_size : 0) + (lacks_model ? model.size : 0)};
  if (lacks_engine) install_engine(services, tools, progress);
  if (lacks_model) {
    download_verified(
        services, fmt::format("{}{}", addresses::speech_models, model.file_name), tools / model.file_name,
        {.sha256 = model.sha256, .most_bytes = model.size, .counted_bytes = model.size}, progress);
  }
}

void remove_unfinished_installation(const Services& services) {
  const std::optional<fs::path> tools = tools_dir(services);
  std::error_code unreadable;
  if (!tools || fs::symlink_status(*tools, unreadable).type() != fs::file_type::directory) return;
  std::vector<fs::path> unfinished;
  best_effort("[dictée] installation interrompue", [&] {
    for (const fs::directory_entry& entry : fs::directory_iterator(*tools)) {
      // Partial downloads, the engine's archive and its unpacking: an installation removes them as it ends.
      if (entry.path().extension() == ".part" || entry.path().filename() == engine_archive) {
        unfinished.push_back(entry.path());
      }
    }
  });
  for (const fs::path& path : unfinished) {
    best_effort("[dictée] installation interrompue", [&] {
      fs::remove_all(path);
      log_line("[dictée] retiré : {}", path.string());
    });
  }
}

bool dictation_ready(const Services& services, const std::optional<std::string>& quality) {
  return find_installation(services, model_of(quality)).has_value();
}

void install_dictation(const Services& services, const std::optional<std::string>& quality) {
  install(services, model_of(quality));
}

}  // namespace plivet::dictation
