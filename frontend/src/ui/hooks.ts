import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type DependencyList,
} from 'react';
import { daysLaterAt } from '../lib/dates';
import { errorText } from '../lib/errors';

/**
 * For an element beside controls that an action takes away, the focused one among them. Once the action is done,
 * `keepFocus` gives the element a focus that was left to the page, so that the keys go on from there.
 */
export function useFocusKeeper<T extends HTMLElement>() {
  const element = useRef<T>(null);
  const [actions, setActions] = useState(0);
  useEffect(() => {
    if (actions > 0 && document.activeElement === document.body) element.current?.focus();
  }, [actions]);
  return { element, keepFocus: () => setActions((count) => count + 1) };
}

/** Always holds the value of the last render, for timers and listeners that outlive it. */
export function useLatest<T>(value: T) {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}

/** Loads at mount and when `deps` change. Only the latest request counts; `data` stays while the next one runs. */
export function useLoad<T>(load: () => Promise<T>, deps: DependencyList) {
  const [data, setData] = useState<T>();
  const [error, setError] = useState<string | null>(null);
  const latestRequest = useRef(0);

  const reload = useCallback(async () => {
    const request = ++latestRequest.current;
    try {
      const loaded = await load();
      if (request !== latestRequest.current) return;
      setData(loaded);
      setError(null);
    } catch (failure) {
      if (request === latestRequest.current) setError(errorText(failure));
    }
  }, deps);

  useEffect(() => void reload(), [reload]);
  /** Puts in what is known to be newer than any request under way, and than the failure of an earlier one. */
  function replace(value: T) {
    latestRequest.current++;
    setData(value);
    setError(null);
  }

  return { data, error, reload, setData: replace };
}

/** The state of something the user started. `run` answers whether it succeeded, and does nothing while one is running. */
export function useTask() {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const running = useRef(false);

  const run = useCallback(async (work: () => Promise<unknown>) => {
    if (running.current) return false;
    running.current = true;
    setBusy(true);
    setError(null);
    try {
      await work();
      return true;
    } catch (failure) {
      setError(errorText(failure));
      return false;
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, []);

  return { busy, error, run, setError };
}

/** Calls `tick` every `ms`; null pauses it. */
export function useInterval(tick: () => void, ms: number | null) {
  const latest = useLatest(tick);
  useEffect(() => {
    if (ms === null) return;
    const timer = setInterval(() => latest.current(), ms);
    return () => clearInterval(timer);
  }, [latest, ms]);
}

/** Calls `action` once `deps` have stayed the same for `ms`. */
export function useDebounced(action: () => void, ms: number, deps: DependencyList) {
  const latest = useLatest(action);
  useEffect(() => {
    const timer = setTimeout(() => latest.current(), ms);
    return () => clearTimeout(timer);
  }, deps);
}

/** A flag that falls back by itself, for "saved" and "copied" marks. */
export function useFlash(ms = 1800): [shown: boolean, flash: () => void] {
  const [count, setCount] = useState(0);
  useDebounced(() => setCount(0), ms, [count]);
  return [count > 0, () => setCount((n) => n + 1)];
}

/** Keeps `action`, as of the last render, in `list` while the component is mounted, for code outside it to call. */
export function useListed<Result>(list: Set<() => Result>, action: () => Result) {
  const latest = useLatest(action);
  useEffect(() => {
    const listed = () => latest.current();
    list.add(listed);
    return () => void list.delete(listed);
  }, [list, latest]);
}

export function useOnUnmount(action: () => void) {
  const latest = useLatest(action);
  useEffect(() => () => latest.current(), [latest]);
}

const startOfToday = () => daysLaterAt(new Date(), 0, 0).getTime();
const dayWatchers = new Set<() => void>();
let midnight: ReturnType<typeof setTimeout> | undefined;

function waitForMidnight() {
  midnight = setTimeout(
    () => {
      waitForMidnight();
      dayWatchers.forEach((watcher) => watcher());
    },
    daysLaterAt(new Date(), 1, 0).getTime() - Date.now(),
  );
}

function watchDay(watcher: () => void) {
  if (dayWatchers.size === 0) waitForMidnight();
  dayWatchers.add(watcher);
  return () => {
    dayWatchers.delete(watcher);
    if (dayWatchers.size === 0) clearTimeout(midnight);
  };
}

/** The start of the local day, for what reads differently today: it changes at midnight and redraws. */
export const useToday = () => useSyncExternalStore(watchDay, startOfToday);
