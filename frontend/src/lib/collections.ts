export function groupBy<T, K>(items: Iterable<T>, keyOf: (item: T) => K): Map<K, T[]> {
  const groups = new Map<K, T[]>();
  for (const item of items) {
    const key = keyOf(item);
    const group = groups.get(key);
    if (group) group.push(item);
    else groups.set(key, [item]);
  }
  return groups;
}

export const sum = <T>(items: readonly T[], valueOf: (item: T) => number) =>
  items.reduce((total, item) => total + valueOf(item), 0);

/** Lowest place first. Items of the same place keep their order. */
export const sortedBy = <T>(items: readonly T[], placeOf: (item: T) => number) =>
  [...items].sort((a, b) => placeOf(a) - placeOf(b));

/** The list with `item` added, or without it when it was there. */
export const toggled = <T>(items: readonly T[], item: T) =>
  items.includes(item) ? items.filter((other) => other !== item) : [...items, item];

/** The list with `item` at the place of `target`. */
export function movedTo<T>(items: readonly T[], item: T, target: T): T[] {
  const place = items.indexOf(target);
  if (place < 0 || !items.includes(item)) return [...items];
  const others = items.filter((other) => other !== item);
  others.splice(place, 0, item);
  return others;
}

const sameObjects = (args: unknown[], lastArgs: unknown[]) => args.every((arg, i) => Object.is(arg, lastArgs[i]));

/** Keeps the last result for as long as the arguments stay the same: by default, the same objects. */
export function memoizeLast<Args extends unknown[], Result>(
  compute: (...args: Args) => Result,
  same: (args: Args, lastArgs: Args) => boolean = sameObjects,
) {
  let last: { args: Args; result: Result } | undefined;
  return (...args: Args): Result => {
    if (!last || !same(args, last.args)) last = { args, result: compute(...args) };
    return last.result;
  };
}

/** Keeps one result for each object, for as long as that object lives. */
export function memoizeEach<Key extends object, Result>(compute: (key: Key) => Result) {
  const results = new WeakMap<Key, Result>();
  return (key: Key): Result => {
    if (!results.has(key)) results.set(key, compute(key));
    return results.get(key) as Result;
  };
}

/** Whether two values read from JSON say the same. */
export function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || !a || !b) return false;
  const keys = Object.keys(a) as (keyof typeof a)[];
  return keys.length === Object.keys(b).length && keys.every((key) => sameJson(a[key], b[key]));
}
