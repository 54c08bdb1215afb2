import { lazy, useState, type ComponentType } from 'react';

type PropsOf<Component> = Component extends ComponentType<infer Props> ? Props : never;

const fetchedSoon: (() => Promise<unknown>)[] = [];

/**
 * A component whose module is fetched when it first shows, under a `Suspense` that decides what waits with it:
 * start-up only needs the mailbox. One marked `soon` is fetched as soon as the first list has drawn, and from then
 * on draws at once, so that nothing shows a frame late on first use.
 */
export function onDemand<Module, Name extends keyof Module & string>(
  name: Name,
  load: () => Promise<Module>,
  { soon = false } = {},
) {
  let fetched: ComponentType<object> | undefined;
  const fetch = async () => (fetched = (await load())[name] as ComponentType<object>);
  const Lazy = lazy(async () => ({ default: await fetch() }));
  if (soon) fetchedSoon.push(fetch);

  function OnDemand(props: PropsOf<Module[Name]>) {
    // Chosen once, as changing it would mount the component anew.
    const [Component] = useState<ComponentType<object>>(() => fetched ?? Lazy);
    return <Component {...(props as object)} />;
  }
  OnDemand.displayName = name;
  return OnDemand;
}

/** Fetches the modules wanted soon. Called once, after the first screen has drawn. */
export const fetchSoonWanted = () => Promise.all(fetchedSoon.map((fetch) => fetch()));
