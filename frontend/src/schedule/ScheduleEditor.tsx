import { Plus, X } from 'lucide-react';
import { useLayoutEffect, useRef, useState } from 'react';
import type { Schedule } from '../bridge';
import { t } from '../i18n';
import { Button, IconButton, Select } from '../ui';
import { daysOf, MOST_SLOTS, newSlot, WEEKDAYS, withDayToggled, withSlots } from './schedule';

const numbers = (count: number) => Array.from({ length: count }, (_, i) => String(i).padStart(2, '0'));
const HOURS = numbers(24);
const MINUTES = numbers(60);
const asOptions = (values: string[]) => values.map((value) => ({ value, label: value }));

/** The hours or the minutes of a slot, by the place of their list in it. */
type Part = 0 | 1;

interface SlotProps {
  slot: string;
  onChange: (slot: string, part: Part) => void;
  onRemove?: () => void;
}

function Slot({ slot, onChange, onRemove }: SlotProps) {
  const [hours, minutes] = slot.split(':');
  return (
    <div className="schedule-slot" role="group" aria-label={t('schedule.slot', { when: `${hours}:${minutes}` })}>
      <Select
        aria-label={t('schedule.hours')}
        value={hours}
        options={asOptions(HOURS)}
        onChange={(chosen) => onChange(`${chosen}:${minutes}:00`, 0)}
      />
      :
      <Select
        aria-label={t('schedule.minutes')}
        value={minutes}
        options={asOptions(MINUTES)}
        onChange={(chosen) => onChange(`${hours}:${chosen}:00`, 1)}
      />
      <IconButton small icon={X} label={t('schedule.removeSlot')} disabled={!onRemove} onClick={onRemove} />
    </div>
  );
}

export function ScheduleEditor({ schedule, onChange }: { schedule: Schedule; onChange: (changed: Schedule) => void }) {
  const { slots } = schedule;
  const days = daysOf(schedule);
  const setSlots = (changed: string[]) => onChange(withSlots(schedule, changed));
  const without = (index: number) => slots.filter((_, other) => other !== index);

  // A slot changed takes its place among the others, where the list that was changed follows it: the keys that step
  // through its hours, as the arrows do, would otherwise go on with the slot that took its place.
  const grid = useRef<HTMLDivElement>(null);
  const [moved, setMoved] = useState<{ index: number; part: Part } | null>(null);
  useLayoutEffect(() => {
    if (!moved) return;
    const lists = grid.current!.querySelectorAll('.schedule-slot')[moved.index]?.querySelectorAll('select');
    lists?.[moved.part]?.focus();
  }, [moved]);

  function change(index: number, slot: string, part: Part) {
    const changed = withSlots(schedule, [...without(index), slot]);
    const place = changed.slots.indexOf(slot);
    if (place !== index) setMoved({ index: place, part });
    onChange(changed);
  }

  return (
    <div ref={grid} className="schedule-grid">
      <h3>{t('schedule.slots')}</h3>
      <div className="pv-row pv-wrap">
        {slots.map((slot, index) => (
          <Slot
            key={index}
            slot={slot}
            onChange={(changed, part) => change(index, changed, part)}
            onRemove={slots.length > 1 ? () => setSlots(without(index)) : undefined}
          />
        ))}
        {slots.length < MOST_SLOTS && (
          <Button variant="quiet" icon={Plus} onClick={() => setSlots([...slots, newSlot(slots)])}>
            {t('schedule.addSlot')}
          </Button>
        )}
      </div>
      <h3>{t('schedule.days')}</h3>
      <div className="schedule-days" role="group" aria-label={t('schedule.days')}>
        {WEEKDAYS.map((day) => (
          <Button
            key={day}
            aria-pressed={days.includes(day)}
            // Without a day left, the passes would run every day.
            disabled={days.every((chosen) => chosen === day)}
            onClick={() => onChange(withDayToggled(schedule, day))}
          >
            {t(`schedule.${day}`)}
          </Button>
        ))}
      </div>
    </div>
  );
}
