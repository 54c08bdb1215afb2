#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace plivet {

template <class List, class Value>
bool contains(const List& list, const Value& value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

template <class List, class Values>
bool contains_any_of(const List& list, const Values& values) {
  return std::ranges::find_first_of(list, values) != std::end(list);
}

// The first item that passes the test, or null.
template <class List, class Test>
auto* find_first(List& list, Test test) {
  auto found = std::find_if(std::begin(list), std::end(list), test);
  return found == std::end(list) ? nullptr : &*found;
}

// The first item whose member has this value, or null: `find_by(folders, &LocalFolder::id, id)`.
template <class List, class Member, class Value>
auto* find_by(List& list, Member member, const Value& value) {
  return find_first(list, [&](const auto& item) { return std::invoke(member, item) == value; });
}

// What a function or a member gives for each item.
template <class List, class Convert>
auto mapped(const List& list, Convert convert) {
  std::vector<std::decay_t<decltype(std::invoke(convert, *std::begin(list)))>> converted;
  converted.reserve(std::size(list));
  for (const auto& item : list) converted.push_back(std::invoke(convert, item));
  return converted;
}

template <class T, class Test>
std::vector<T> filtered(std::vector<T> list, Test keep) {
  std::erase_if(list, [&](const T& item) { return !std::invoke(keep, item); });
  return list;
}

template <class T>
void append(std::vector<T>& list, std::vector<T> more) {
  list.insert(list.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

template <class T>
void append_unique(std::vector<T>& list, std::type_identity_t<T> item) {
  if (!contains(list, item)) list.push_back(std::move(item));
}

template <class T>
void keep_first(std::vector<T>& list, std::size_t count) {
  if (list.size() > count) list.erase(list.begin() + static_cast<std::ptrdiff_t>(count), list.end());
}

// The list cut into runs of `size` items; the last may be shorter.
template <class T>
std::vector<std::vector<T>> chunks(std::vector<T> list, std::size_t size) {
  std::vector<std::vector<T>> runs;
  for (T& item : list) {
    if (runs.empty() || runs.back().size() == size) runs.emplace_back();
    runs.back().push_back(std::move(item));
  }
  return runs;
}

}  // namespace plivet
