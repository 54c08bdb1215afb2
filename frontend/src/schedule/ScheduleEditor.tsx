import { Plus, X } from 'lucide-react';
import type { Schedule } from '../bridge';
import { t } from '../i18n';
import { Button, IconButton, Select } from '../ui';
import { daysOf, MOST_SLOTS, NEW_SLOT, WEEKDAYS, withDayToggled, withSlots } from './schedule';

const numbers = (count: number) => Array.from({ length: count }, (_, i) => String(i).padStart(2, '0'));
const HOURS = numbers(24);
const MINUTES = numbers(60);
const asOptions = (values: string[]) => values.map((value) => ({ value, label: value }));

interface SlotProps {
  slot: string;
  onChange: (slot: string) => void;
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
        onChange={(chosen) => onChange(`${chosen}:${minutes}:00`)}
      />
      :
      <Select
        aria-label={t('schedule.minutes')}
        value={minutes}
        options={asOptions(MINUTES)}
        onChange={(chosen) => onChange(`${hours}:${chosen}:00`)}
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
  return (
    <div className="schedule-grid">
      <h3>{t('schedule.slots')}</h3>
      <div className="pv-row pv-wrap">
        {slots.map((slot, index) => (
          <Slot
            key={index}
            slot={slot}
            onChange={(changed) => setSlots([...without(index), changed])}
            onRemove={slots.length > 1 ? () => setSlots(without(index)) : undefined}
          />
        ))}
        {slots.length < MOST_SLOTS && (
          <Button variant="quiet" icon={Plus} onClick={() => setSlots([...slots, NEW_SLOT])}>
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
