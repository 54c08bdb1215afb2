import type { AnswerOf, ArgumentsOf, CommandName } from '../commands';

type Reply<Answer> = Answer extends null ? void | null : Answer;

/** The demo's commands. One that is left out answers null. */
export type Answers = {
  [Name in CommandName]?: (...values: ArgumentsOf<Name>) => Reply<AnswerOf<Name>> | Promise<Reply<AnswerOf<Name>>>;
};

export const events = new EventTarget();

export const emit = (event: string, detail?: unknown) => void events.dispatchEvent(new CustomEvent(event, { detail }));

export const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export const hoursAgo = (hours: number) => new Date(Date.now() - hours * 3_600_000).toISOString();
