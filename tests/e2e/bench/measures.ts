import { closeSync, openSync, readdirSync, readFileSync, readSync } from 'node:fs';
import { setTimeout } from 'node:timers/promises';
import type { Machine } from '../harness/machine';
import type { Program } from '../harness/program';

/** Prints a ratio as the C++ benchmarks do. A miss fails the run. */
export function report(work: string, measured: number, reference: number, unit: string, limit: number) {
  const ratio = measured / reference;
  if (ratio > limit) process.exitCode = 1;
  const figures = `${Number(measured.toPrecision(3))} against ${Number(reference.toPrecision(3))} ${unit}`;
  const verdict = ratio <= limit ? 'hold' : 'MISS';
  console.log(
    `${verdict}  ${work.padEnd(62)} ${ratio.toFixed(2).padStart(5)}x, at most ${limit.toFixed(1)}x  (${figures})`,
  );
}

function familyOf(pid: string): string[] {
  const children = readdirSync(`/proc/${pid}/task`).flatMap(
    (thread) => readFileSync(`/proc/${pid}/task/${thread}/children`, 'utf8').match(/\d+/g) ?? [],
  );
  return [pid, ...children.flatMap(familyOf)];
}

/** The proportional set size of a program and of all that it started, in MiB. */
export function memoryOf(program: Program) {
  const kibibytes = (pid: string) =>
    Number(/^Pss: +(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))![1]);
  return familyOf(String(program.child.pid)).reduce((total, pid) => total + kibibytes(pid), 0) / 1024;
}

/** Whether the brand's orange shows in a band across the middle of the screen: there, only unread mail has it. */
export function showsOrange(machine: Machine) {
  const band = Buffer.alloc(1440 * 4 * 80);
  const screen = openSync(machine.screenFile, 'r');
  readSync(screen, band, 0, band.length, 1440 * 4 * 440);
  closeSync(screen);
  return band.includes(Buffer.from([0x36, 0x5b, 0xff]));
}

/** Starts a program, and answers how many milliseconds passed until it had drawn. */
export async function timeStart(machine: Machine, name: string) {
  const start = performance.now();
  const program = machine.spawn(name);
  while (!showsOrange(machine)) {
    if (performance.now() - start > 60_000) throw new Error(`${name} drew nothing: ${program.errors}`);
    await setTimeout(4);
  }
  return { program, milliseconds: performance.now() - start };
}
