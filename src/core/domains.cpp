#include "core/domains.hpp"

#include <unicode/normalizer2.h>

#include "base/lists.hpp"
#include "base/text.hpp"
#include "base/url.hpp"
#include "core/conditions.hpp"

namespace plivet::rules {
namespace {

constexpr std::string_view free_mail_domains[] = {
    "gmail.com", "outlook.com", "outlook.fr", "hotmail.com",    "hotmail.fr", "live.com", "yahoo.com",
    "yahoo.fr",  "icloud.com",  "proton.me",  "protonmail.com", "orange.fr",  "free.fr",  "skynet.be"};

constexpr std::string_view job_platforms[] = {
    "linkedin.com",  "indeed.com", "indeedemail.com",        "glassdoor.com", "xing.com",
    "monster.com",   "monster.fr", "welcometothejungle.com", "hellowork.com", "apec.fr",
    "cadremploi.fr", "jobat.be",   "stepstone.be",           "ictjob.be"};

constexpr std::string_view staffing_agencies[] = {
    "randstad.be",    "randstad.fr",    "adecco.be",       "adecco.fr",   "manpower.be",   "manpower.fr",
    "startpeople.be", "startpeople.fr", "synergiejobs.be", "synergie.fr", "tempo-team.be", "accentjobs.be"};

constexpr std::string_view social_networks[] = {
    "facebook.com", "facebookmail.com", "instagram.com", "twitter.com",  "x.com",
    "tiktok.com",   "pinterest.com",    "youtube.com",   "snapchat.com", "redditmail.com"};

struct ProtectedBrand {
  std::string_view name;
  std::vector<std::string_view> aliases;   // whole display names
  std::vector<std::string_view> keywords;  // labels of a domain
  // Genuine mail from a domain that is missing here is taken for spam.
  std::vector<std::string_view> domains;
};

const std::vector<ProtectedBrand>& protected_brands() {
  static const std::vector<ProtectedBrand> brands = {
      {"Belfius",
       {"belfius", "belfius banque", "belfius bank", "belfius direct net"},
       {"belfius"},
       {"belfius.be", "belfius.com"}},
      {"ING",
       {"ing", "ing belgique", "ing belgium", "ing bank", "ing banque", "ing banking"},
       {},
       {"ing.be", "ing.com", "ing.nl", "ing.lu"}},
      {"KBC",
       {"kbc", "kbc bank", "kbc banque", "kbc mobile", "kbc brussels", "cbc", "cbc banque"},
       {"kbc"},
       {"kbc.be", "kbc.com", "cbc.be", "kbcbrussels.be", "kbcsecurities.com"}},
      {"BNP Paribas Fortis",
       {"bnp paribas fortis", "bnp paribas", "easy banking", "hello bank!"},
       {"bnpparibasfortis", "bnpparibas"},
       {"bnpparibasfortis.be", "bnpparibasfortis.com", "bnpparibas.com", "bnpparibas.fr", "bnpparibas.net",
        "hellobank.be", "hellobank.fr"}},
      {"Argenta", {"argenta", "argenta banque"}, {}, {"argenta.be", "argenta.eu", "argenta.nl"}},
      {"itsme", {"itsme", "itsme®"}, {"itsme"}, {"itsme.be", "itsme-id.com"}},
      {"SPF Finances",
       {"myminfin", "spf finances", "spf finances - myminfin", "fod financiën", "tax-on-web"},
       {"minfin", "myminfin"},
       {"minfin.fed.be", "fgov.be", "belgium.be", "myminfin.be", "taxonweb.be"}},
      {"bpost",
       {"bpost", "bpost bank"},
       {"bpost"},
       {"bpost.be", "bpostgroup.com", "bpost.cloud", "bpostbank.be"}},
  };
  return brands;
}

// Lower case as a reader sees the name: full-width and other compatibility forms made plain, and characters
// that show nothing, such as a zero-width space or a soft hyphen, dropped.
std::string as_seen(std::string_view name) {
  if (text::is_ascii(name)) return text::ascii_lower(name);
  std::string seen;
  icu::StringByteSink<std::string> sink(&seen, static_cast<int32_t>(name.size()));
  UErrorCode status = U_ZERO_ERROR;
  icu::Normalizer2::getNFKCCasefoldInstance(status)->normalizeUTF8(
      0, icu::StringPiece(name.data(), static_cast<int32_t>(name.size())), sink, nullptr, status);
  return U_SUCCESS(status) ? seen : text::lower(name);
}

}  // namespace

const DomainTable job_platform_domains = job_platforms;
const DomainTable staffing_agency_domains = staffing_agencies;
const DomainTable social_network_domains = social_networks;

bool domain_in(std::string_view domain, DomainTable table) {
  return std::ranges::any_of(table, [&](std::string_view entry) { return host_matches(domain, entry); });
}

bool is_free_mail_domain(std::string_view domain) {
  return contains(free_mail_domains, text::lower(text::trim_start_chars(domain, U"@")));
}

bool is_protected_brand_domain(std::string_view domain) {
  return std::ranges::any_of(protected_brands(),
                             [&](const ProtectedBrand& brand) { return domain_in(domain, brand.domains); });
}

std::optional<std::string_view> impersonation(const EmailMessage& email) {
  std::string domain = text::lower(email_domain(email.from.email));
  std::string name = text::collapse_spaces(as_seen(text::trim_chars(email.from.name.value_or(""), U" \"'")));
  auto labels = text::tokens(domain, [](char32_t c) { return c == '.' || c == '-'; });

  for (const ProtectedBrand& brand : protected_brands()) {
    bool named = contains(brand.aliases, name) || contains_any_of(labels, brand.keywords);
    if (named && !domain_in(domain, brand.domains)) return brand.name;
  }
  return std::nullopt;
}

}  // namespace plivet::rules
